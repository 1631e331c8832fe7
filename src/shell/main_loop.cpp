#include "shell/main_loop.h"

#include "desktop/clock.h"
#include "desktop/geometry.h"
#include "desktop/shell_call.h"
#include "desktop/start_button.h"
#include "dialogs/clock_menu.h"
#include "dialogs/desktop_menu.h"
#include "platform/clock.h"
#include "platform/mouse.h"
#include "startmenu/start_menu.h"
#include "startmenu/tracking.h"

uint8_t SaveUnder[ImageSize(81, 15)];

namespace {

// Relative to the screen's bottom and right edges, as the taskbar is.
Rect DateTipBox() {
  return {int16_t(GetMaxX() - 67), int16_t(GetMaxY() - 30), int16_t(GetMaxX() - 8),
          int16_t(GetMaxY() - 16)};
}
Rect StartTipBox() {
  return {40, int16_t(GetMaxY() - 24), 120, int16_t(GetMaxY() - 10)};
}

// Saves what lies under the tip's box and draws the box with its text.
void ShowTip(const Rect& box, int16_t text_x, int16_t text_y, std::string_view text) {
  MouseHide();
  GetImage(box.x1, box.y1, box.x2, box.y2, SaveUnder);
  SetFillStyle(SolidFill, 15);
  Bar(box.x1, box.y1, box.x2, box.y2);
  SetColor(0);
  Rectangle(box.x1, box.y1, box.x2, box.y2);
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(0);
  OutTextXY(text_x, text_y, text);
  MouseShow();
}

void RemoveTip(const Rect& box) {
  MouseHide();
  PutImage(box.x1, box.y1, SaveUnder, NormalPut);
  MouseShow();
}

void DateTip() {
  const Rect face = ClockFaceRect(), box = DateTipBox();
  if (!MouseIn(face)) return;
  // The date is read afresh each time the tip opens.
  uint16_t year, month, day, weekday;
  GetDate(year, month, day, weekday);
  ShowTip(box, GetMaxX() - 64, GetMaxY() - 28, DateText(day, month, year));
  // The button is asked only while the pointer is on the face.
  do MouseGetPos(MouseX, MouseY);
  while (MouseIn(face) && !RightButtonDown());
  RemoveTip(box);
}

void StartTip() {
  const Rect area = StartButtonRect(), box = StartTipBox();
  if (!MouseIn(area) || MenuOpen) return;
  ShowTip(box, 42, GetMaxY() - 23, "Hlavna ponuka");
  do MouseGetPos(MouseX, MouseY);
  while (MouseIn(area) && !LeftButtonDown());
  RemoveTip(box);
}

}  // namespace

std::string DateText(uint16_t day, uint16_t month, uint16_t year) {
  return TwoDigits(day) + "." + TwoDigits(month) + "." + std::to_string(year);
}

void MainLoop() {
  do {
    ShellCall(UpdateClock);
    MouseGetPos(MouseX, MouseY);
    if (MenuOpen) TrackStartMenu();
    DateTip();
    StartTip();
    if (LeftButtonDown()) {
      MouseGetPos(MouseX, MouseY);
      if (!MenuOpen) OpenStartMenu();
      // Also right after opening: the click lay on the start button, which
      // no dismissal area contains, so the new menu stays open.
      if (MenuOpen) CheckMenuDismiss();
    }
    if (RightButtonDown()) {
      // No new reading: the clock menu renews the position while it runs,
      // and the desktop menu tests what it left.
      if (!MenuOpen) ShellCall(ClockMenu);
      if (!MenuOpen) ShellCall(DesktopMenu);
    }
  } while (!QuitRequested);
}
