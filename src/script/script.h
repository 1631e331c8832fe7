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

// The longest a script's waits may add up to: ten years of virtual time,
// far beyond any session, and far within what the clock can count.
inline constexpr uint64_t kLongestScriptMicros = uint64_t{3653} * 86400 * 1'000'000;

// Reads a script a line at a time: the events of each line as it comes, and
// what holds for the whole script as far as it has been read.
class ScriptParser {
 public:
  // One line, without its line end; its events are appended to events.
  bool Line(std::string_view line, std::vector<ScriptEvent>& events, ScriptError& error);
  // The lines so far: their end, the exit expectation and the config (no events).
  const Script& whole() const { return whole_; }

 private:
  bool Command(std::string_view line, std::vector<ScriptEvent>& events, ScriptError& error);

  Script whole_;
  uint64_t at_ = 0;
  int line_ = 0;
};

// On a bad line: false, and error names the line and what was expected.
bool ParseScript(std::string_view text, Script& script, ScriptError& error);
// The same, with the error as "line N: expected ..." and without the end and
// the exit expectation.
bool ParseScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error);

// Where the scripted host takes its events from, one after the other.
class ScriptEvents {
 public:
  virtual ~ScriptEvents() = default;
  // The next event, or null after the last; it stays until Pop.
  virtual const ScriptEvent* Peek() = 0;
  virtual void Pop() = 0;
};
