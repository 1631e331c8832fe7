#include <windows.h>

#include "platform/seam/monotonic_clock.h"

uint64_t MonotonicMicros() {
  static const uint64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return uint64_t(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // In two parts, so that a counter of many ticks a second cannot overflow.
  const uint64_t ticks = uint64_t(now.QuadPart);
  return ticks / frequency * 1'000'000 + ticks % frequency * 1'000'000 / frequency;
}
