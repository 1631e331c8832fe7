// rovos-replay over a script as large as a script may be: what it holds in
// memory follows what the script does, not the script's size.
#pragma once

#include <string>

// Peak resident memory in KiB of rovos-replay running a script of 1 GiB of
// move lines with a click among them; -1, with error, when it did not run
// to its end.
long ReplayPeakKiB(const std::string& replay, const std::string& font, std::string& error);
