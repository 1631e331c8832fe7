#include "desktop_menu.h"

bool PopupDone;
int16_t PopupX;
int16_t PopupY;

// A stand-in until the desktop menu lands: it returns at once.
void DesktopMenu() {}
