/*
 * Turns a C library calendar time, with years from 1900 and months from 0, into plain numbers.
 */
#include "platform/seam/host_clock.h"

HostClock ClockFromCalendar(const std::tm& t, int hundredths) {
  return HostClock{uint16_t(t.tm_year + 1900), uint16_t(t.tm_mon + 1), uint16_t(t.tm_mday),
                   uint16_t(t.tm_wday),        uint16_t(t.tm_hour),    uint16_t(t.tm_min),
                   uint16_t(t.tm_sec),         uint16_t(hundredths)};
}
