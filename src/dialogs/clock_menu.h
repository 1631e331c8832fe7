// The clock's context menu: "Nastavit cas" and "Nastavit datum".
#pragma once

#include "dialogs/context_menu.h"

// Opens only when the pointer last read lies on the clock face; closing
// restores the taskbar under it and the tray with the current time.
void ClockMenu();
// The items' actions; neither setting can be changed in this release.
void SetTimeAction();
void SetDateAction();

// Relative to the screen's bottom-right corner (MaxX, MaxY).
inline constexpr MenuItem kClockMenuItems[] = {
    {"Nastavit cas", {-98, -47, -13, -34}, {-95, -47}, SetTimeAction},
    {"Nastavit datum", {-98, -27, -13, -14}, {-95, -27}, SetDateAction},
};
// The grey panel that slides up under the items; a left press outside it closes the menu.
inline constexpr Rect kClockMenuPanel = {-100, -50, -10, -10};
