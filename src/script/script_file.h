// A script file run as a stream, so that memory follows what a script does
// and not its size: a first pass reads and checks every line before
// anything runs, and the run then reads the file again, its events taken a
// line at a time. A script from a pipe or a device is kept for the run in
// an unnamed temporary file as the first pass reads it. Each read looks that
// the file is still as it was taken (its size and times of change), and
// each line the run reads is held to the tool's rules again: a script that
// grows, shrinks or is written to meanwhile ends the run where that is seen,
// before any line read after the change runs.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/script.h"

// What reading a script file takes at most: no real line comes near the
// first, and recordings of hours are tens of MiB.
struct ScriptLimits {
  std::size_t line_bytes = 64 * 1024;
  std::size_t script_bytes = std::size_t{1} << 30;
};

struct ScriptReadError {
  int line = 0;         // 0: the file itself
  std::string problem;  // empty: it cannot be read at all (errno tells why)
};

class ScriptFile final : public ScriptEvents {
 public:
  // A tool's own rule for an event of a line that parses: what is wrong with
  // it, or nothing. The check and the run each hold the events to a copy of
  // it made before they begin, so a rule that counts counts each from nothing.
  using Rule = std::function<std::string(const ScriptEvent&)>;

  ScriptFile() = default;
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;
  ~ScriptFile() override;

  // Reads and checks the whole script; false with error on the first fault.
  bool Open(const char* path, ScriptReadError& error, const Rule& rule = {},
            const ScriptLimits& limits = {});
  // What holds for the whole script (its events are not kept).
  const Script& whole() const { return whole_; }
  // An event that follows the last line's.
  void Append(const ScriptEvent& event) { appended_ = event; }
  // The line where a run found the file no longer as it was checked, or a
  // line against the rule; 0 when not.
  int changed_line() const { return changed_line_; }

  const ScriptEvent* Peek() override;
  void Pop() override;

 private:
  // The file's lines, one at a time; a line is valid until the next call.
  enum class Read { kLine, kEnd, kFailed, kLineTooLong, kScriptTooLong, kChanged };
  Read NextLine(std::string_view& line);
  // Whether the file read is still the one taken, by size and times of change.
  bool Unchanged() const;
  // Whether the events of the line just read keep to the rule.
  bool Allowed();

  int fd_ = -1;
  int line_ = 0;
  ScriptLimits limits_;
  std::size_t total_ = 0;
  // Where the first pass keeps what a pipe gave, for the run.
  int copy_fd_ = -1;
  bool ended_ = false;
  bool beyond_limit_ = false;
  std::vector<char> buffer_ = std::vector<char>(64 * 1024);
  std::size_t position_ = 0, length_ = 0;
  std::string long_line_;
  // The file as it was when taken (its copy, once the check made it).
  std::optional<struct stat> version_;
  Script whole_;
  Rule rule_;
  // The run's own reading.
  ScriptParser parser_;
  std::vector<ScriptEvent> pending_;
  std::size_t next_ = 0;
  std::optional<ScriptEvent> appended_;
  int changed_line_ = 0;
};
