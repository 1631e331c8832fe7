// The screen as the user knows it at 640x480, the dialogs centred on
// (319, 239): the places more than one test looks at, each rectangle with
// both corners included. Where the shell keeps a table of its own (the
// dialogs' boxes and buttons, the context menus' panels and items), the area
// is that table's, placed as the shell places it, so the number lives once.
#pragma once

#include "desktop/geometry.h"
#include "dialogs/about_dialog.h"
#include "dialogs/clock_menu.h"
#include "dialogs/color_dialog.h"
#include "dialogs/desktop_menu.h"
#include "dialogs/resolution_dialog.h"
#include "platform/rect.h"

// The origins the shell's tables are given from: the screen's centre
// (CenterX, CenterY) and its bottom-right corner (MaxX, MaxY).
inline constexpr Point kScreenCentre = {319, 239};
inline constexpr Point kScreenCorner = {639, 479};

inline constexpr Rect AtScreenCentre(const Rect& r) {
  return Offset(r, kScreenCentre);
}
inline constexpr Rect AtScreenCorner(const Rect& r) {
  return Offset(r, kScreenCorner);
}
// The whole push button drawn at `at`, from the centre: 46 by 18 pixels.
inline constexpr Rect PushButtonArea(Point at) {
  return AtScreenCentre(
      {at.x, at.y, static_cast<int16_t>(at.x + 45), static_cast<int16_t>(at.y + 17)});
}

inline constexpr Rect kStartButtonArea = {4, 463, 46, 477};
inline constexpr Rect kTrayArea = {589, 463, 636, 477};  // the sunken frame around the clock
inline constexpr Rect kClockFaceArea = {590, 464, 635, 476};
// The task button a dialog adds to the taskbar.
inline constexpr Rect kTaskButtonArea = {50, 463, 150, 477};
inline constexpr Rect kStartPanelArea = {4, 344, 125, 462};
inline constexpr Rect kProgramsPanelArea = {128, 329, 250, 439};
// Where a right click opens the desktop menu: its panel fits above the taskbar.
inline constexpr Rect kDesktopMenuOpeningArea = {
    0, 0, static_cast<int16_t>(kScreenCorner.x - kDesktopMenuRightMargin),
    static_cast<int16_t>(kScreenCorner.y - kDesktopMenuBottomMargin)};
inline constexpr Rect kClockMenuPanelArea = AtScreenCorner(kClockMenuPanel);
inline constexpr Rect kAboutBoxArea = AtScreenCentre(kAboutBox);
inline constexpr Rect kColourBoxArea = AtScreenCentre(kColorFrame);
inline constexpr Rect kResolutionBoxArea = AtScreenCentre(kResolutionFrame);
