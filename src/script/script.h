// Input scripts for the scripted host, one command a line. The language a
// user writes is told in docs/replay-scripts.md; besides it, the tests have
//
//   probe NAME                  call the tool's or test's probe of that name
//
// Input takes effect at its moment. shot, expect pixel and probe look once
// the shell has settled into polling, or at their moment within a Delay.
// expect exit is no event: it holds for the whole run, wherever it stands;
// config neither: the tool that runs the script puts the file in place
// before the shell starts. Its text is quoted as quoted_text.h describes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ScriptEvent {
  enum class Kind { kTime, kDate, kMove, kDown, kUp, kShot, kExpectPixel, kProbe };
  Kind kind;
  uint64_t at_micros;
  int line;
  // Time: seconds of the day; date: year, month, day; move, expect pixel: x,
  // y (and the colour); down, up: the button, kLeftButton or kRightButton.
  int a = 0, b = 0, c = 0;
  std::string name;

  bool Observes() const {
    return kind == Kind::kShot || kind == Kind::kExpectPixel || kind == Kind::kProbe;
  }
};

// A click holds the button this long.
inline constexpr int kClickHoldMs = 50;

struct Script {
  std::vector<ScriptEvent> events;
  // The moment the last line reaches, a trailing wait included.
  uint64_t end_micros = 0;
  std::optional<int> expected_exit;
  int expected_exit_line = 0;
  // What config.cfg is to hold, when the script says; none inside: no file.
  std::optional<std::optional<std::string>> config;
  int config_line = 0;
};

struct ScriptError {
  int line = 0;
  std::string expected;  // what the line should have been, e.g. "move X Y"
};

// What reading a script file takes at most: no real line comes near the
// first, and recordings of hours are tens of MiB.
struct ScriptLimits {
  std::size_t line_bytes = 64 * 1024;
  std::size_t script_bytes = std::size_t{1} << 30;
};

struct ScriptReadError {
  int line = 0;         // 0: the file itself
  std::string problem;  // empty: it cannot be read at all
};

// Reads a script from a file, a pipe or a device, never past the limits.
bool ReadScriptFile(const char* path, std::string& text, ScriptReadError& error,
                    const ScriptLimits& limits = {});

// On a bad line: false, and error names the line and what was expected.
bool ParseScript(std::string_view text, Script& script, ScriptError& error);
// The same, with the error as "line N: expected ..." and without the end and
// the exit expectation.
bool ParseScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error);
