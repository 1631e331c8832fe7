// The exit codes of rovos-replay itself, apart from the shell's own, which
// become the tool's. rovos-replay(1) tells each under EXIT STATUS, and a test
// holds the page to this table.
#pragma once

inline constexpr int kExpectationFailed = 120;
inline constexpr int kCannotStart = 121;
inline constexpr int kCannotWrite = 122;
// As timeout(1) ends: the shell did not settle in time at least once.
inline constexpr int kDidNotSettle = 124;
inline constexpr int kUsageError = 64;  // EX_USAGE, as rovos's

inline constexpr int kReplayExitCodes[] = {kExpectationFailed, kCannotStart, kCannotWrite,
                                           kDidNotSettle, kUsageError};
