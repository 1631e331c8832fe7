/*
 * Reads the POSIX monotonic clock, dropping any fraction of a microsecond.
 */
#include "platform/seam/monotonic_clock.h"

#include <ctime>

uint64_t MonotonicMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1'000'000 + uint64_t(now.tv_nsec) / 1000;
}
