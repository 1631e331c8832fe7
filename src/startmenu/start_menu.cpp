#include "start_menu.h"

bool MenuOpen;
bool ProgramsOpen;

// Stand-ins until the start menu lands: they return at once.
void OpenStartMenu() {}
void CheckMenuDismiss() {}
