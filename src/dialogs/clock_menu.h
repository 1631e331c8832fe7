// The clock's context menu: "Nastavit cas" and "Nastavit datum".
#pragma once

// Opens only when the pointer last read lies on the clock face; closing
// restores the taskbar under it and the tray with the current time.
void ClockMenu();
// The items' actions; neither setting can be changed in this release.
void SetTimeAction();
void SetDateAction();
