// The machine's steady clock, which the hosts pace and wait by: it never
// goes back, whatever the user does to the time of day.
#pragma once

#include <cstdint>

// Microseconds since a start of the system's choosing.
uint64_t MonotonicMicros();
