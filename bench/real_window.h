// The real program in a window under Xvfb, driven by fake mouse input, with
// its timing trace read back: start-up, idle cost, input-to-frame latency,
// the animations and the memory it needs.
#pragma once

#include <map>
#include <string>
#include <vector>

// Samples by figure name, gathered over the repetitions.
using Samples = std::map<std::string, std::vector<double>>;

struct WindowBenchSetup {
  std::string rovos;  // the program
  std::string font;   // LITT.CHR
  int idle_seconds = 10;
  int repetitions = 3;
  bool verbose = false;
};

// False with a reason when no window could be had at all.
bool RunWindowBench(const WindowBenchSetup& setup, Samples& samples, std::string& error);

// The same program on Wayland, in full screen under weston's X11 back-end
// in Xvfb: its start-up, its CPU under 100 moves a second with and without
// the compositor's, and its memory, as samples named "wayland_" and the X11
// run's name.
bool RunWaylandBench(const WindowBenchSetup& setup, Samples& samples, std::string& error);
