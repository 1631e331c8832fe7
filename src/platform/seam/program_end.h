// What a session has open (the recording, the movie) is finished once, by
// whichever end the program comes to: the shell's own, a run-time error (both
// through Halt), the window closed or a signal (the window host), a script
// run out (the test harness). Each end runs FinishProgram before the host
// ends the process; what is open registers with AtProgramEnd once it begins.
#pragma once

#include <optional>

// exit_code: the shell's, or none when the program was stopped from outside.
using ProgramEndProcedure = void (*)(std::optional<int> exit_code);

// Registered once however often it is asked; kProgramEndProcedures at most.
void AtProgramEnd(ProgramEndProcedure procedure);
inline constexpr int kProgramEndProcedures = 8;

// Runs every procedure registered, in the order registered, each at most once.
void FinishProgram(std::optional<int> exit_code);
