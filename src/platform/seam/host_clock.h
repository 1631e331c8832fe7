// The one way from a calendar to the clock the hosts hand the services.
#pragma once

#include <ctime>

#include "platform/seam/host.h"

// A broken-down local time, as localtime_r gives it, and the hundredths of
// its second.
HostClock ClockFromCalendar(const std::tm& t, int hundredths);
