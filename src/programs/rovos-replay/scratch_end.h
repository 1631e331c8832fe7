// The scratch folder as every end of rovos-replay sees it: made where an end
// by a signal or Ctrl+C already knows it, and removed by that end too
// (scratch_end.cpp; scratch_end_windows.cpp, its Windows form).
#pragma once

#include <string>

// Makes a new scratch folder in the system's temporary folder: its path, or
// empty with errno set.
std::string MakeScratchFolder();
// Removes the scratch folder and what it holds, if there is one.
void RemoveScratchNow();
