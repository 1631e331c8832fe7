// The commands of the script language, one row each in one table
// (script_commands.cpp): the words a line begins with, the synopsis the
// documents show, what a bad line is told, and how its line is read into its
// typed arguments and what they add to the script. What an event does is the
// scripted host's (ScriptedHost::Do, one for each type of script.h); the
// recorder writes its lines with the writers below. A test holds
// docs/replay-scripts.md and rovos-replay(1) to the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/script.h"

// The arguments of the commands that make no event of their own kind.
struct Click {
  int x = 0, y = 0;
  uint8_t button = 0;
};
struct Wait {
  uint64_t ms = 0;
};
struct ConfigText {
  std::optional<std::string> bytes;  // none: no config.cfg
};
struct ExpectExit {
  int code = 0;
};
struct MarkText {
  std::string text;
};

// What reading one line works on: the line's moment and number, the events
// it makes and what holds for the whole script.
class ScriptLine {
 public:
  ScriptLine(int number, uint64_t& at, std::vector<ScriptEvent>& events, Script& whole)
      : number_(number), at_(at), events_(events), whole_(whole) {}
  int number() const { return number_; }
  uint64_t at() const { return at_; }
  Script& whole() { return whole_; }
  // An event at the line's moment, as far as it has gone.
  void Add(ScriptAction action) { events_.push_back({at_, number_, std::move(action)}); }
  // Time passes; false once the script's waits add up to more than the longest.
  bool Pass(uint64_t micros) {
    at_ += micros;
    return at_ <= kLongestScriptMicros;
  }

 private:
  int number_;
  uint64_t& at_;
  std::vector<ScriptEvent>& events_;
  Script& whole_;
};

// The words after a command's name.
using ScriptArguments = std::span<const std::string_view>;

struct ScriptCommand {
  std::string_view name;      // the words its line begins with: "move", "expect pixel"
  std::string_view synopsis;  // as the documents show it: "click X Y [left|right]"
  std::string_view expected;  // what a bad line is told it should have been
  bool documented;            // false: the tests' own
  // Reads the arguments and takes them into the line: empty, or what was wrong.
  std::string_view (*read)(const ScriptCommand& self, ScriptArguments arguments, ScriptLine& line);
};

// Every command, in the order the documents tell them.
std::span<const ScriptCommand> ScriptCommands();

// Reads one line, comment and blanks included: false with error on a bad one.
bool ReadScriptLine(std::string_view line, ScriptLine& into, ScriptError& error);

// A command's line as a recording writes it, line end included, in out:
// its length, cut to what out holds.
std::size_t WriteScriptLine(const SetTimeOfDay& time, std::span<char> out);
std::size_t WriteScriptLine(const SetDate& date, std::span<char> out);
// The text quoted already (quoted_text.h), or none.
std::size_t WriteConfigLine(std::optional<std::string_view> quoted, std::span<char> out);
std::size_t WriteScriptLine(const MovePointer& move, std::span<char> out);
std::size_t WriteScriptLine(const PressButton& press, std::span<char> out);
std::size_t WriteScriptLine(const ReleaseButton& release, std::span<char> out);
std::size_t WriteScriptLine(const Wait& wait, std::span<char> out);
std::size_t WriteShotLine(std::string_view name, std::span<char> out);
std::size_t WriteScriptLine(const ExpectExit& exit, std::span<char> out);
// The text quoted already (quoted_text.h).
std::size_t WriteMarkLine(std::string_view quoted, std::span<char> out);
