/*
 * Cuts a whole text at its line feeds and feeds the pieces in order to one ScriptParser, which
 * carries the line count, the moment reached and the script-wide facts from call to call. After a
 * bad line the caller's script or event list is emptied.
 */
#include "script/script.h"

#include <sstream>
#include <utility>

#include "script/script_commands.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool ScriptParser::Line(std::string_view line, std::vector<ScriptEvent>& events,
                        ScriptError& error) {
  ++line_;
  // As Notepad saves: a byte-order mark before the first line.
  if (line_ == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  ScriptLine into(line_, at_, events, whole_);
  if (!ReadScriptLine(line, into, error)) return false;
  whole_.end_micros = at_;
  return true;
}

bool ParseScript(std::string_view text, Script& script, ScriptError& error) {
  ScriptParser parser;
  std::vector<ScriptEvent> events;
  std::size_t start = 0;
  // With <= the piece after the last line feed is a line too, even when empty: "wait 5\n" is read
  // as two lines, the second blank.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!parser.Line(text.substr(start, end - start), events, error)) {
      script = Script{};
      return false;
    }
    start = end + 1;
  }
  script = parser.whole();
  script.events = std::move(events);
  return true;
}

bool ParseScript(std::string_view text, std::vector<ScriptEvent>& events, std::string& error) {
  Script script;
  ScriptError problem;
  if (!ParseScript(text, script, problem)) {
    events.clear();
    std::ostringstream message;
    message << "line " << problem.line << ": expected " << problem.expected;
    error = message.str();
    return false;
  }
  events = std::move(script.events);
  return true;
}
