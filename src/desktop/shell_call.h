// The calls from one part of the shell into another that the random-input
// test stands between: each pass of the main loop (UpdateClock), the context
// menus it opens, the entry that closes the start menu, and the dialogs the
// menus open. Each is made as ShellCall(Procedure), which calls it, or hands
// it to ShellCallHook when one is set. The shell itself sets none.
#pragma once

using ShellProcedure = void (*)();

// Set by a test before the shell starts: it is given each procedure instead,
// and calls it itself, with what it checks around it.
inline void (*ShellCallHook)(ShellProcedure procedure) = nullptr;

inline void ShellCall(ShellProcedure procedure) {
  if (ShellCallHook != nullptr)
    ShellCallHook(procedure);
  else
    procedure();
}
