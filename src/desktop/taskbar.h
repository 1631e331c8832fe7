// The taskbar along the bottom 20 rows, with its separator and clock tray.
#pragma once

// The whole taskbar with an empty tray, without the start button.
void DrawTaskbar();
// The sunken clock tray, empty.
void DrawClockTray();
