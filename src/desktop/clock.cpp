#include "desktop/clock.h"

#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/mouse.h"

uint16_t ClockHour;
uint16_t ClockMinute;
uint16_t ClockSecond;
uint16_t ClockHundredths;
// Starts at 0 like every variable: started in minute 00, the tray stays
// empty until the minute changes.
uint16_t LastMinute;

std::string TwoDigits(uint16_t value) {
  std::string digits = std::to_string(value);
  if (digits.size() == 1) digits.insert(digits.begin(), '0');
  return digits;
}

Rect ClockFaceRect() {
  return {static_cast<int16_t>(GetMaxX() - 49), static_cast<int16_t>(GetMaxY() - 15),
          static_cast<int16_t>(GetMaxX() - 4), static_cast<int16_t>(GetMaxY() - 3)};
}

void DrawClockTime() {
  SetColor(0);
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(GetMaxX() - 45, GetMaxY() - 12, TwoDigits(ClockHour));
  OutTextXY(GetMaxX() - 30, GetMaxY() - 12, ":");
  OutTextXY(GetMaxX() - 23, GetMaxY() - 12, TwoDigits(ClockMinute));
}

void UpdateClock() {
  GetTime(ClockHour, ClockMinute, ClockSecond, ClockHundredths);
  // The usual pass: one reading of the clock, and the pointer is not touched.
  if (ClockMinute == LastMinute) return;
  MouseHide();
  GetTime(ClockHour, ClockMinute, ClockSecond, ClockHundredths);
  SetFillStyle(SolidFill, 7);
  const Rect face = ClockFaceRect();
  Bar(face.x1, face.y1, face.x2, face.y2);
  DrawClockTime();
  LastMinute = ClockMinute;
  MouseShow();
}
