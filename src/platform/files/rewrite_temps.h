// The temporary file of a rewrite lies beside the file it replaces, hidden,
// and its name carries a mark no one types and the writer's process id:
// ".config.cfg.rovos-tmp.1234.a1B2c3". Its writer holds a lock on it from
// the moment it is made until it is renamed or removed, and the system drops
// that lock when the writer dies, however it dies. The next rewrite of the
// same file removes such a file only when it can take the lock itself, so a
// live writer's file is never touched, whatever PID namespace or machine it
// writes from, and no file but one of exactly that pattern is ever looked at.
#pragma once

#include <string_view>

// Makes a new temporary file for target, locked, with its name in out
// (kPathMax bytes): its descriptor, or -1 with errno set. The lock goes with
// the descriptor's close.
int MakeLockedTemp(std::string_view target, char* out);
// Removes the temporary files beside target whose writers are gone. What
// cannot be removed stays; nothing is reported.
void RemoveDeadWritersTemps(std::string_view target);
