// The screen as the user knows it at 640x480, the dialogs centred on
// (319, 239): the places more than one test looks at, each rectangle with
// both corners included.
#pragma once

#include "platform/rect.h"

inline constexpr Rect kStartButtonArea = {4, 463, 46, 477};
inline constexpr Rect kTrayArea = {589, 463, 636, 477};  // the sunken frame around the clock
inline constexpr Rect kClockFaceArea = {590, 464, 635, 476};
// The task button a dialog adds to the taskbar.
inline constexpr Rect kTaskButtonArea = {50, 463, 150, 477};
inline constexpr Rect kStartPanelArea = {4, 344, 125, 462};
inline constexpr Rect kProgramsPanelArea = {128, 329, 250, 439};
// Where a right click opens the desktop menu: its panel fits above the taskbar.
inline constexpr Rect kDesktopMenuOpeningArea = {0, 0, 549, 409};
inline constexpr Rect kClockMenuPanelArea = {539, 429, 629, 469};
inline constexpr Rect kAboutBoxArea = {119, 139, 519, 339};
inline constexpr Rect kColourBoxArea = {179, 119, 459, 359};
inline constexpr Rect kResolutionBoxArea = {179, 149, 459, 329};
