// The taskbar clock: HH:MM in the tray, redrawn when the minute changes.
#pragma once

#include <cstdint>
#include <string>

#include "desktop/geometry.h"

extern uint16_t ClockHour;
extern uint16_t ClockMinute;
extern uint16_t ClockSecond;
extern uint16_t ClockHundredths;
extern uint16_t LastMinute;

// The decimal digits, with a 0 in front of a single one.
std::string TwoDigits(uint16_t value);
void UpdateClock();
// The tray's inside, where the time is drawn; the date tip and the clock menu
// answer the pointer there.
Rect ClockFaceRect();
// The time as the clock draws it, over the tray's face.
void DrawClockTime();
