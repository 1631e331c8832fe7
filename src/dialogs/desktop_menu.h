// The desktop's context menu: "Farba plochy" and "Rozlisenie".
#pragma once

#include <cstdint>

// The top-left corner of the desktop menu, where the pointer was when it
// opened; kept after it closes.
extern int16_t PopupX;
extern int16_t PopupY;

// Opens only when the pointer last read lies in the desktop's opening area;
// returns once the menu and the dialog it opened have closed.
void DesktopMenu();
