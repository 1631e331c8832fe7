// Microbenchmarks of the graphics service and the display, run with Google
// Benchmark on a host that only counts.
#pragma once

#include <string>

#include "real_window.h"

// Needs LITT.CHR in the current directory; adds the median time of each, in
// microseconds, to samples. args are Google Benchmark's own options.
void RunDrawingBench(int& argc, char** argv, int repetitions, Samples& samples);
