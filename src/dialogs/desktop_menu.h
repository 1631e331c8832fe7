// The desktop's context menu: "Farba plochy" and "Rozlisenie".
#pragma once

#include <cstdint>

#include "dialogs/color_dialog.h"
#include "dialogs/context_menu.h"
#include "dialogs/resolution_dialog.h"

// The top-left corner of the desktop menu, where the pointer was when it
// opened; kept after it closes.
extern int16_t PopupX;
extern int16_t PopupY;

// Opens only when the pointer last read lies in the desktop's opening area;
// returns once the menu and the dialog it opened have closed.
void DesktopMenu();

// Relative to the panel's top-left corner, PopupX and PopupY. An item's
// dialog opens once the menu has closed.
inline constexpr MenuItem kDesktopMenuItems[] = {
    {"Farba plochy", {3, 5, 85, 18}, {5, 5}, ColorDialog},
    {"Rozlisenie", {3, 30, 85, 43}, {5, 30}, ResolutionDialog},
};
// Drawn, erased, and the inside of the test that closes the menu.
inline constexpr Rect kDesktopMenuPanel = {0, 0, 90, 50};
// The panel opens only this far from the right edge and the bottom, so that
// it stays whole on the screen and above the taskbar.
inline constexpr int16_t kDesktopMenuRightMargin = 90;
inline constexpr int16_t kDesktopMenuBottomMargin = 70;
