/*
 * Delays go through ServiceDelay, while time and date are copied out of one fresh reading of the
 * current host's clock per call.
 */
#include "platform/clock.h"

#include "platform/seam/host.h"
#include "platform/seam/service.h"

void Delay(uint16_t ms) {
  ServiceDelay(ms);
}

void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
  const HostClock now = CurrentHost().LocalClock();
  hour = now.hour;
  minute = now.minute;
  second = now.second;
  hundredths = now.hundredths;
}

void GetDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& weekday) {
  // This reading is separate from GetTime's, so a pair of calls across midnight can mix two days.
  const HostClock now = CurrentHost().LocalClock();
  year = now.year;
  month = now.month;
  day = now.day;
  weekday = now.weekday;
}
