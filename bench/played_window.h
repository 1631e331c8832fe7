// rovos --play in a window under Xvfb, driven by its keys: how long a seek
// takes in recordings of steady motion, and what playing costs the window
// and the processes below it, idle and in motion.
#pragma once

#include "real_window.h"

// Samples "play_ten_open", "play_ten_back", "play_hour_open",
// "play_hour_back", "play_hour_middle" (seconds), "play_idle_cpu",
// "play_motion_cpu" and of that the window's own "play_motion_window_cpu"
// (% of a core); false with a reason when no window could
// be had.
bool RunPlayedWindowBench(const WindowBenchSetup& setup, Samples& samples, std::string& error);
