// The temporary file of a rewrite lies beside the file it replaces, hidden,
// and its name carries the writing process's id: ".config.cfg.1234.a1B2c3".
// A writer killed before its rename leaves it behind; the next rewrite of
// the same file removes it once that process no longer runs. A live
// writer's file is never touched, so two instances may save side by side.
#pragma once

#include <string_view>

// Makes the name of a new temporary file for target in out (kPathMax bytes),
// its last six characters to be filled in by mkstemp. False, with errno
// set, when the name is too long.
bool TempNameFor(std::string_view target, char* out);
// Removes the temporary files that writers no longer running left beside
// target. What cannot be removed stays; nothing is reported.
void RemoveDeadWritersTemps(std::string_view target);
