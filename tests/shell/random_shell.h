// The whole shell under seeded random input: pointer moves, clicks, holds
// and releases of both buttons, aimed mostly at the start button, the clock,
// the menus and the dialogs' controls. Invariants are checked at every pass
// of the main loop; shutting down from the start menu ends a shell run
// cleanly and the next one starts, as a fresh program, in the same folder.
//
// The shell passes UpdateClock, its dialogs and menus and the closing of the
// start menu by an entry through ShellCall (desktop/shell_call.h), and the
// test sets its hook: UpdateClock opens every pass of MainLoop and is called
// nowhere else, so there the invariants are checked, and the others tell the
// driver what is open and count what was reached.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct RandomRunOptions {
  uint64_t seed = 1;
  // Driver calls, over every shell run together.
  uint64_t calls = 100'000;
  // For the test of the checks themselves: at this step a desktop pixel is
  // changed behind the shell's back, which the next pass must report.
  uint64_t spoil_at_step = 0;
};

struct RandomRunResult {
  // Empty when every invariant held; else the seed, the step and what broke.
  std::string failure;
  uint64_t steps = 0, calls = 0, passes = 0;
  // A digest of every pass: the same seed must give the same one.
  uint64_t digest = 0;
  // How often each shell run, menu, dialog and entry was reached, by name.
  std::vector<std::pair<std::string, uint64_t>> reach;

  uint64_t Reached(const std::string& name) const;
};

RandomRunResult RunRandomInput(const RandomRunOptions& options);

// The reach as a table for a person to read.
std::string ReachReport(const RandomRunResult& result);
