// The screen as the user knows it at 640x480, the dialogs centred on
// (319, 239): the places more than one test looks at, each rectangle with
// both corners included.
#pragma once

struct Area {
  int x1, y1, x2, y2;
  bool Contains(int x, int y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }
};

inline constexpr Area kStartButtonArea = {4, 463, 46, 477};
inline constexpr Area kTrayArea = {589, 463, 636, 477};  // the sunken frame around the clock
inline constexpr Area kClockFaceArea = {590, 464, 635, 476};
// The task button a dialog adds to the taskbar.
inline constexpr Area kTaskButtonArea = {50, 463, 150, 477};
inline constexpr Area kStartPanelArea = {4, 344, 125, 462};
inline constexpr Area kProgramsPanelArea = {128, 329, 250, 439};
// Where a right click opens the desktop menu: its panel fits above the taskbar.
inline constexpr Area kDesktopMenuOpeningArea = {0, 0, 549, 409};
inline constexpr Area kClockMenuPanelArea = {539, 429, 629, 469};
inline constexpr Area kAboutBoxArea = {119, 139, 519, 339};
inline constexpr Area kColourBoxArea = {179, 119, 459, 359};
inline constexpr Area kResolutionBoxArea = {179, 149, 459, 329};
