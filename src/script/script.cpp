/*
 * Reads a replay script line by line into events, each stamped with its moment in microseconds.
 * ScriptParser carries the line number and the running time from one line to the next, so lines
 * must come in order and each script needs its own parser. Only wait and click move the time on.
 * The config and the expected exit code belong to the script as a whole and are kept beside the
 * events. ParseScript drives the parser over a complete text and stops at the first bad line.
 */
#include "script/script.h"

#include <charconv>
#include <chrono>
#include <sstream>
#include <utility>

#include "platform/mouse_driver/mouse_driver.h"
#include "script/quoted_text.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The words are views into line and hold only as long as its text does. A carriage return
// separates like a space, so lines ending in CR LF read the same.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The whole word has to be the number: 12a, +5 and a value too large for int are refused, while -5
// is taken, so callers check the range themselves.
bool Number(std::string_view word, int& value) {
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc() && end == word.data() + word.size();
}

// "12:30" or "12:30:15" as seconds of the day.
bool TimeOfDay(std::string_view word, int& seconds) {
  int h = 0, m = 0, s = 0;
  const std::size_t c1 = word.find(':');
  if (c1 == std::string_view::npos || !Number(word.substr(0, c1), h)) return false;
  std::string_view rest = word.substr(c1 + 1);
  const std::size_t c2 = rest.find(':');
  // Without a second colon c2 is npos, and the substring is all of rest; the seconds stay 0. So
  // 12:30 gives 12 * 3600 + 30 * 60 = 45000.
  if (!Number(rest.substr(0, c2), m)) return false;
  if (c2 != std::string_view::npos && !Number(rest.substr(c2 + 1), s)) return false;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  seconds = h * 3600 + m * 60 + s;
  return true;
}

// A day of the calendar: 2026-02-30 is none.
bool Date(std::string_view word, int& year, int& month, int& day) {
  if (word.size() != 10 || word[4] != '-' || word[7] != '-') return false;
  if (!Number(word.substr(0, 4), year) || !Number(word.substr(5, 2), month) ||
      !Number(word.substr(8, 2), day))
    return false;
  // Number lets a minus sign through, so this test has to come before the casts to unsigned below.
  if (year < 1980 || month < 1 || day < 1) return false;
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  return date.ok();
}

// A button as the driver counts it, a bit of MouseDeviceButtons.
bool Button(std::string_view word, int& button) {
  if (word == "left")
    button = kLeftButton;
  else if (word == "right")
    button = kRightButton;
  else
    return false;
  return true;
}

}  // namespace

bool ScriptParser::Line(std::string_view line, std::vector<ScriptEvent>& events,
                        ScriptError& error) {
  // Counted before the line is read, so that errors and events name lines from 1, with blank and
  // comment lines included.
  ++line_;
  // As Notepad saves: a byte-order mark before the first line.
  if (line_ == 1 && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  if (!Command(line, events, error)) return false;
  // Set after every accepted line, not only after those with events, so that a wait at the end of
  // the script still lengthens it.
  whole_.end_micros = at_;
  return true;
}

bool ScriptParser::Command(std::string_view line, std::vector<ScriptEvent>& events,
                           ScriptError& error) {
  using Kind = ScriptEvent::Kind;
  const int line_number = line_;
  Script& script = whole_;
  uint64_t& at = at_;
  // This cut knows nothing of quotes: a '#' inside a quoted word would start a comment too, which
  // is why QuoteText writes it as \x23.
  if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
    line = line.substr(0, hash);
  const std::vector<std::string_view> w = Words(line);
  if (w.empty()) return true;

  // Returns false, so that a branch can report the problem and leave in one statement.
  auto fail = [&](std::string_view expected) {
    error = {line_number, std::string(expected)};
    return false;
  };
  // Stamps the event with the time reached so far; the name is copied, as the word is only a view
  // into the line.
  auto add = [&](Kind kind, int a = 0, int b = 0, int c = 0, std::string_view name = {}) {
    events.push_back({kind, at, line_number, a, b, c, std::string(name)});
  };
  // Each wait is at most a few weeks, so the sum never wraps before it is refused.
  auto pass = [&](uint64_t micros) {
    at += micros;
    return at <= kLongestScriptMicros;
  };
  constexpr std::string_view kTooLong = "waits of at most ten years in all";
  const std::string_view command = w[0];
  int a = 0, b = 0, c = 0;
  if (command == "time") {
    if (w.size() != 2 || !TimeOfDay(w[1], a)) return fail("time HH:MM or HH:MM:SS");
    add(Kind::kTime, a);
  } else if (command == "date") {
    if (w.size() != 2 || !Date(w[1], a, b, c)) return fail("date YYYY-MM-DD");
    add(Kind::kDate, a, b, c);
  } else if (command == "move") {
    if (w.size() != 3 || !Number(w[1], a) || !Number(w[2], b)) return fail("move X Y");
    add(Kind::kMove, a, b);
  } else if (command == "down" || command == "up") {
    if (w.size() != 2 || !Button(w[1], a)) return fail("down|up left|right");
    add(command == "down" ? Kind::kDown : Kind::kUp, a);
  } else if (command == "click") {
    // The button when none is named; Button changes c only for a word it knows.
    c = kLeftButton;
    if (w.size() < 3 || w.size() > 4 || !Number(w[1], a) || !Number(w[2], b) ||
        (w.size() == 4 && !Button(w[3], c)))
      return fail("click X Y [left|right]");
    // Move and press share one moment, and the release comes kClickHoldMs later. The time stays
    // there, so a wait after a click counts from the release.
    add(Kind::kMove, a, b);
    add(Kind::kDown, c);
    if (!pass(kClickHoldMs * 1000ull)) return fail(kTooLong);
    add(Kind::kUp, c);
  } else if (command == "wait") {
    if (w.size() != 2 || !Number(w[1], a) || a < 0) return fail("wait MILLISECONDS");
    // Widened before the multiplication: 3000000 ms are 3000000000 microseconds, more than a
    // 32-bit int holds. A wait adds no event, it only shifts those after it.
    if (!pass(static_cast<uint64_t>(a) * 1000)) return fail(kTooLong);
  } else if (command == "shot") {
    if (w.size() != 2) return fail("shot NAME");
    add(Kind::kShot, 0, 0, 0, w[1]);
  } else if (command == "expect" && w.size() >= 2 && w[1] == "exit") {
    if (w.size() != 3 || !Number(w[2], a) || a < 0 || a > 255)
      return fail("expect exit CODE (0 to 255)");
    // Kept once for the script and without a moment of its own, so a second one would silently
    // replace the first.
    if (script.expected_exit) return fail("at most one expect exit in a script");
    script.expected_exit = a;
    script.expected_exit_line = line_number;
  } else if (command == "expect") {
    // Only the colour's range is checked here; X and Y may be any int.
    if (w.size() != 5 || w[1] != "pixel" || !Number(w[2], a) || !Number(w[3], b) ||
        !Number(w[4], c) || c < 0 || c > 15)
      return fail("expect pixel X Y COLOUR (0 to 15) or expect exit CODE");
    add(Kind::kExpectPixel, a, b, c);
  } else if (command == "config") {
    std::string bytes;
    // Words has already split the line at spaces, so a text with a plain space in it arrives as
    // several words and is refused; it has to be written as \x20.
    if (w.size() != 2 || (w[1] != "none" && !UnquoteText(w[1], bytes)))
      return fail("config \"TEXT\" or config none");
    if (script.config) return fail("at most one config in a script");
    // Two levels: an unset config means the script has no such command, a set one with nothing
    // inside means there is to be no file, and an empty text means a file without content.
    script.config.emplace();
    if (w[1] != "none") *script.config = bytes;
    script.config_line = line_number;
  } else if (command == "probe") {
    if (w.size() != 2) return fail("probe NAME");
    add(Kind::kProbe, 0, 0, 0, w[1]);
  } else {
    return fail(
        "a command: time, date, config, move, down, up, click, wait, shot, expect or probe");
  }
  return true;
}

bool ParseScript(std::string_view text, Script& script, ScriptError& error) {
  ScriptParser parser;
  std::vector<ScriptEvent> events;
  std::size_t start = 0;
  // With <= the piece after the last newline counts as a line too, even when empty; an empty text
  // is thus one blank line. The loop ends once start is one past the size.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!parser.Line(text.substr(start, end - start), events, error)) {
      // A failed parse hands over nothing, not even the events of the good lines before it.
      script = Script{};
      return false;
    }
    start = end + 1;
  }
  script = parser.whole();
  // The events were gathered outside the parser, so they join the rest of the script only here.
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
