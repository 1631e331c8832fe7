// Input scripts for the scripted host, one command a line. Its commands are
// declared in script_commands.h, the language a user writes is told in
// docs/replay-scripts.md, and besides it the tests have probe NAME: call
// the tool's or test's probe of that name.
//
// A line makes events (below) or says what holds for the whole script:
// expect exit holds for the whole run, wherever it stands; config is the
// file the tool that runs the script puts in place before the shell starts.
// Its text is quoted as quoted_text.h describes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// When an event of a script takes effect.
enum class EventMoment {
  kClock,  // at its moment, even before the shell has first settled
  kInput,  // at its moment, once the shell has first settled
  kLook,   // once the shell has settled into polling, or at its moment within a Delay
};

// The events a script's lines make, one type each, with what it carries.
struct SetTimeOfDay {
  static constexpr EventMoment kMoment = EventMoment::kClock;
  int seconds = 0;  // of the day
  bool operator==(const SetTimeOfDay&) const = default;
};
struct SetDate {
  static constexpr EventMoment kMoment = EventMoment::kClock;
  int year = 0, month = 0, day = 0;
  bool operator==(const SetDate&) const = default;
};
struct MovePointer {
  static constexpr EventMoment kMoment = EventMoment::kInput;
  int x = 0, y = 0;
  bool operator==(const MovePointer&) const = default;
};
// button: kLeftButton or kRightButton, a bit of MouseDeviceButtons.
struct PressButton {
  static constexpr EventMoment kMoment = EventMoment::kInput;
  uint8_t button = 0;
  bool operator==(const PressButton&) const = default;
};
struct ReleaseButton {
  static constexpr EventMoment kMoment = EventMoment::kInput;
  uint8_t button = 0;
  bool operator==(const ReleaseButton&) const = default;
};
struct SaveShot {
  static constexpr EventMoment kMoment = EventMoment::kLook;
  std::string name;
  bool operator==(const SaveShot&) const = default;
};
struct ExpectPixel {
  static constexpr EventMoment kMoment = EventMoment::kLook;
  int x = 0, y = 0, colour = 0;
  bool operator==(const ExpectPixel&) const = default;
};
struct CallProbe {
  static constexpr EventMoment kMoment = EventMoment::kLook;
  std::string name;
  bool operator==(const CallProbe&) const = default;
};
using ScriptAction = std::variant<SetTimeOfDay, SetDate, MovePointer, PressButton, ReleaseButton,
                                  SaveShot, ExpectPixel, CallProbe>;

struct ScriptEvent {
  uint64_t at_micros = 0;
  int line = 0;
  ScriptAction action;

  EventMoment moment() const {
    return std::visit([](const auto& a) { return a.kMoment; }, action);
  }
  bool Observes() const { return moment() == EventMoment::kLook; }
};

// A click holds the button this long.
inline constexpr int kClickHoldMs = 50;

// A named moment of a script (mark "TEXT"): a player shows it on its
// timeline; a replay passes over it.
struct ScriptMark {
  uint64_t at_micros = 0;
  int line = 0;
  std::string text;
  bool operator==(const ScriptMark&) const = default;
};
// The marks kept of one script; any after them are passed over.
inline constexpr std::size_t kMostMarks = 1000;

struct Script {
  std::vector<ScriptEvent> events;
  // The moment the last line reaches, a trailing wait included.
  uint64_t end_micros = 0;
  std::optional<int> expected_exit;
  int expected_exit_line = 0;
  // What config.cfg is to hold, when the script says; none inside: no file.
  std::optional<std::optional<std::string>> config;
  int config_line = 0;
  std::vector<ScriptMark> marks;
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
