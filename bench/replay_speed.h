// rovos-replay straight through an hour of steady motion, headless: how long
// a recording of that length takes to turn into its last picture.
#pragma once

#include <string>
#include <vector>

// Milliseconds of wall time, one a run, from the exec of rovos-replay to its
// exit, over a script of 360,000 moves 10 ms apart in circles across the
// desktop and a shot at its end; empty, with error, when a run failed.
std::vector<double> ReplayHourMs(const std::string& replay, const std::string& font, int runs,
                                 std::string& error);
