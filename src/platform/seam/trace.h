// The timing trace of the benchmark (bench/). With ROVOS_TRACE naming a file,
// every presented frame, Delay and idle wait is appended to it as a line:
// "F from to x y" (a frame, where it shows the pointer, -1 -1 for nowhere),
// "D from to ms" and "W from to 0", times in microseconds of the host's
// monotonic clock. Without it nothing is written.
#pragma once

#include <cstdint>

#include "platform/graphics/pointer_image.h"

// Opens the file on the first call; the later ones do nothing.
void OpenTrace();

void TraceFrame(uint64_t from, uint64_t to, const PointerImage& pointer);
void TraceDelay(uint64_t from, uint64_t to, uint16_t ms);
void TraceWait(uint64_t from, uint64_t to);
