#include "clock_menu.h"

#include <string_view>

#include "desktop/bevel.h"
#include "desktop/clock.h"
#include "desktop/geometry.h"
#include "desktop/menu_entry.h"
#include "desktop/shell_state.h"
#include "desktop/wait_for_release.h"
#include "dialogs/desktop_menu.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/mouse.h"

namespace {

// Relative to the screen's bottom-right corner (MaxX, MaxY).
struct Item {
  std::string_view label;
  Rect area;  // hit test and highlight
  int16_t text_x, text_y;
  void (*action)();
};

constexpr Item kItems[2] = {
    {"Nastavit cas", {-98, -47, -13, -34}, -95, -47, SetTimeAction},
    {"Nastavit datum", {-98, -27, -13, -14}, -95, -27, SetDateAction},
};

// The panel covers the desktop's last rows, the taskbar's top line, its rows
// down to MaxY-10 and the top of the tray; closing restores each.
constexpr Rect kPanel = {-100, -50, -10, -10};
constexpr Rect kPanelOverDesktop = {-100, -50, -10, -20};
constexpr Rect kPanelOverTaskbarLine = {-100, -19, -10, -19};
constexpr Rect kPanelOverTaskbar = {-100, -18, -10, -10};
constexpr Rect kTray = {-50, -16, -3, -2};
constexpr uint16_t kSlideStepMs = 4;

Rect AtCorner(const Rect& r) {
  const int16_t max_x = GetMaxX(), max_y = GetMaxY();
  return {static_cast<int16_t>(max_x + r.x1), static_cast<int16_t>(max_y + r.y1),
          static_cast<int16_t>(max_x + r.x2), static_cast<int16_t>(max_y + r.y2)};
}

void DrawItem(int item, EntryState state) {
  const Item& it = kItems[item];
  DrawMenuEntry(AtCorner(it.area), it.label, GetMaxX() + it.text_x, GetMaxY() + it.text_y, state);
}

// The grey panel grows up out of the taskbar one row a step; the pointer
// stays hidden until it is complete.
void SlideOpen() {
  const Rect panel = AtCorner(kPanel);
  MouseHide();
  SetFillStyle(SolidFill, 7);
  for (int16_t row = panel.y2; row >= panel.y1; --row) {
    MouseHide();
    Bar(panel.x1, row, panel.x2, panel.y2);
    MouseShow();
    Delay(kSlideStepMs);
  }
  Bevel(panel.x1, panel.y1, panel.x2, panel.y2, 15, 0, 7);
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(0);
  for (const Item& it : kItems) OutTextXY(GetMaxX() + it.text_x, GetMaxY() + it.text_y, it.label);
  MouseShow();
}

// Chosen by the press; the menu closes once the button is released, wherever.
void ChooseItem(int item) {
  MouseHide();
  DrawItem(item, EntryState::kPressed);
  MouseShow();
  WaitForRelease();
  PopupDone = true;
  kItems[item].action();
}

// Highlights the item and follows the pointer while it stays on it.
void TrackItem(int item) {
  MouseHide();
  DrawItem(1 - item, EntryState::kNormal);
  DrawItem(item, EntryState::kHighlighted);
  MouseShow();
  const Rect area = AtCorner(kItems[item].area);
  do {
    MouseGetPos(MouseX, MouseY);
    if (LeftButtonDown()) ChooseItem(item);
  } while (MouseIn(area) && !PopupDone);
}

// What the panel covered, with the time read afresh: the minute may have
// changed while the menu was open.
void RestoreTaskbar() {
  MouseHide();
  const Rect desktop = AtCorner(kPanelOverDesktop), rows = AtCorner(kPanelOverTaskbar),
             line = AtCorner(kPanelOverTaskbarLine), tray = AtCorner(kTray);
  SetFillStyle(SolidFill, DesktopColor);
  Bar(desktop.x1, desktop.y1, desktop.x2, desktop.y2);
  SetFillStyle(SolidFill, 7);
  Bar(rows.x1, rows.y1, rows.x2, rows.y2);
  SetColor(15);
  Line(line.x1, line.y1, line.x2, line.y2);
  Bevel(tray.x1, tray.y1, tray.x2, tray.y2, 8, 15, 7);
  GetTime(ClockHour, ClockMinute, ClockSecond, ClockHundredths);
  DrawClockTime();
  MouseShow();
}

}  // namespace

void SetTimeAction() {}
void SetDateAction() {}

void ClockMenu() {
  if (!MouseIn(ClockFaceRect())) return;
  PopupDone = false;
  SlideOpen();
  const Rect panel = AtCorner(kPanel);
  // Only a left press outside the panel closes it; the right button is never asked.
  do {
    MouseGetPos(MouseX, MouseY);
    for (int item = 0; item < 2; ++item)
      if (MouseIn(AtCorner(kItems[item].area))) TrackItem(item);
  } while (!(LeftButtonDown() && !MouseIn(panel)) && !PopupDone);
  RestoreTaskbar();
}
