// A host for tests that call the platform services directly, in the test's
// own process: a display that is always there, a clock that stands still
// unless moved, and an exit that is thrown so the test can look at it.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/seam/host.h"

struct ProgramExit {
  int code;
};

// The code the program ends with in `call`, or 0 when it goes on.
template <class Call>
int ExitCodeOf(Call&& call) {
  try {
    call();
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
  return 0;
}

class TestHost : public Host {
 public:
  bool display = true;
  std::string console;
  bool console_fails = false;
  int console_errno = 0;
  uint64_t now_micros = 0;
  HostClock clock{2026, 12, 21, 1, 10, 30, 0, 0};
  int warped_x = -1, warped_y = -1;

  bool OpenDisplay() override { return display; }
  void CloseDisplay() override {}
  void PumpInput() override {}
  void WarpPointer(int x, int y) override { warped_x = x, warped_y = y; }
  void Present(const uint8_t*, std::span<const ChangedRect>, const PointerImage&) override {}
  uint64_t FrameIntervalMicros() override { return 0; }
  uint64_t NowMicros() override { return now_micros; }
  HostClock LocalClock() override { return clock; }
  void SleepUntil(uint64_t micros) override {
    now_micros = micros > now_micros ? micros : now_micros;
  }
  void WaitForInput(uint64_t) override {}
  bool ConsoleWrite(std::string_view text) override;
  [[noreturn]] void Exit(int code) override { throw ProgramExit{code}; }
};

inline bool TestHost::ConsoleWrite(std::string_view text) {
  if (console_fails) {
    errno = console_errno;
    return false;
  }
  console += text;
  return true;
}
