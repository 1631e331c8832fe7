#include "dialogs/clock_menu.h"

#include "desktop/bevel.h"
#include "desktop/clock.h"
#include "desktop/geometry.h"
#include "desktop/menu_entry.h"
#include "desktop/shell_state.h"
#include "desktop/taskbar.h"
#include "desktop/wait_for_release.h"
#include "dialogs/context_menu.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/mouse.h"

namespace {

// Relative to the screen's bottom-right corner (MaxX, MaxY). The panel
// (kClockMenuPanel) covers the desktop's last rows, the taskbar's top line,
// its rows down to MaxY-10 and the top of the tray; closing restores each.
constexpr Rect kPanelOverDesktop = {-100, -50, -10, -20};
constexpr Rect kPanelOverTaskbarLine = {-100, -19, -10, -19};
constexpr Rect kPanelOverTaskbar = {-100, -18, -10, -10};
constexpr uint16_t kSlideStepMs = 4;

Point Corner() {
  return {GetMaxX(), GetMaxY()};
}

Rect AtCorner(const Rect& r) {
  return Offset(r, Corner());
}

// The grey panel grows up out of the taskbar one row a step; the pointer
// stays hidden until it is complete.
void SlideOpen() {
  const Rect panel = AtCorner(kClockMenuPanel);
  MouseHide();
  SetFillStyle(SolidFill, 7);
  for (int16_t row = panel.y2; row >= panel.y1; --row) {
    MouseHide();
    Bar(panel.x1, row, panel.x2, panel.y2);
    MouseShow();
    Delay(kSlideStepMs);
  }
  RaisedPanel(panel);
  DrawMenuLabels(kClockMenuItems, Corner());
  MouseShow();
}

// Chosen by the press; the menu closes once the button is released,
// wherever. Unlike the desktop menu's, the entry acts before the menu closes.
void ChooseItem(const MenuItem& item) {
  PressMenuItem(item, Corner());
  ChooseMenuItem(item);
  ActOnMenuChoice();
}

// What the panel covered, with the time read afresh: the minute may have
// changed while the menu was open.
void RestoreTaskbar() {
  MouseHide();
  const Rect desktop = AtCorner(kPanelOverDesktop), rows = AtCorner(kPanelOverTaskbar),
             line = AtCorner(kPanelOverTaskbarLine);
  SetFillStyle(SolidFill, DesktopColor);
  Bar(desktop.x1, desktop.y1, desktop.x2, desktop.y2);
  SetFillStyle(SolidFill, 7);
  Bar(rows.x1, rows.y1, rows.x2, rows.y2);
  SetColor(15);
  Line(line.x1, line.y1, line.x2, line.y2);
  DrawClockTray();
  GetTime(ClockHour, ClockMinute, ClockSecond, ClockHundredths);
  DrawClockTime();
  MouseShow();
}

}  // namespace

void SetTimeAction() {}
void SetDateAction() {}

void ClockMenu() {
  if (!MouseIn(ClockFaceRect())) return;
  ClearMenuChoice();
  SlideOpen();
  const Rect panel = AtCorner(kClockMenuPanel);
  // Only a left press outside the panel closes it; the right button is never asked.
  do {
    FollowMenuItems(kClockMenuItems, Corner(), ChooseItem);
  } while (!(LeftButtonDown() && !MouseIn(panel)) && !PopupDone);
  RestoreTaskbar();
}
