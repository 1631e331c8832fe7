#include "start_menu.h"

bool MenuOpen;
bool ProgramsOpen;
