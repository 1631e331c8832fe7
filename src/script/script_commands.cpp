/*
 * Reads one line of text into events and script-wide facts, and writes typed values back as such
 * lines. ReadScriptLine finds the row of kCommands that the first words name and calls its read, a
 * ReadInto instance: a Read overload checks the words and fills the typed arguments, then Take
 * adds them through ScriptLine. From Take upwards an empty string_view means success, and other
 * text is what the user is told. The writers format into the caller's buffer and pass snprintf's
 * result through Written.
 */
#include "script/script_commands.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <utility>

#include "platform/mouse_driver/mouse_driver.h"
#include "script/quoted_text.h"

namespace {

// The words of the buttons, as the driver counts them.
constexpr struct {
  uint8_t bit;
  std::string_view word;
} kButtons[] = {{kLeftButton, "left"}, {kRightButton, "right"}};

// The whole word must be a decimal int: from_chars takes a leading minus but neither a plus nor a
// blank. The test on end refuses "12x"; an empty word or one beyond an int fails through error.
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
  // Without a second colon c2 is npos, so substr takes all of rest and s stays 0. With a third
  // colon, as in 12:30:15:1, Number is given "15:1" and refuses it.
  if (!Number(rest.substr(0, c2), m)) return false;
  if (c2 != std::string_view::npos && !Number(rest.substr(c2 + 1), s)) return false;
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
  // 12:30:15 gives 43200 + 1800 + 15 = 45015.
  seconds = h * 3600 + m * 60 + s;
  return true;
}

// A day of the calendar: 2026-02-30 is none.
bool Date(std::string_view word, int& year, int& month, int& day) {
  // The fixed length and dashes demand leading zeros: 2026-1-5 is refused. They also keep month
  // and day to two characters, small enough for the chrono types below.
  if (word.size() != 10 || word[4] != '-' || word[7] != '-') return false;
  if (!Number(word.substr(0, 4), year) || !Number(word.substr(5, 2), month) ||
      !Number(word.substr(8, 2), day))
    return false;
  // Number would accept "-1" as a two-character month or day, so this test must come before the
  // casts to unsigned.
  if (year < 1980 || month < 1 || day < 1) return false;
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  return date.ok();
}

bool Button(std::string_view word, uint8_t& button) {
  for (const auto& b : kButtons)
    if (word == b.word) {
      button = b.bit;
      return true;
    }
  return false;
}

// Matches the whole value, not single bits: a value that is neither button alone gives an empty
// word.
std::string_view ButtonWord(uint8_t button) {
  for (const auto& b : kButtons)
    if (button == b.bit) return b.word;
  return "";
}

// Each command's arguments from its words: false when they are none of its.
bool Read(ScriptArguments w, SetTimeOfDay& a) {
  return w.size() == 1 && TimeOfDay(w[0], a.seconds);
}
bool Read(ScriptArguments w, SetDate& a) {
  return w.size() == 1 && Date(w[0], a.year, a.month, a.day);
}
bool Read(ScriptArguments w, ConfigText& a) {
  // Split knows nothing of quotes, so a text with a plain blank inside arrives as two words and is
  // refused here.
  if (w.size() != 1) return false;
  if (w[0] == "none") return true;
  std::string bytes;
  if (!UnquoteText(w[0], bytes)) return false;
  a.bytes = std::move(bytes);
  return true;
}
bool Read(ScriptArguments w, MovePointer& a) {
  return w.size() == 2 && Number(w[0], a.x) && Number(w[1], a.y);
}
bool Read(ScriptArguments w, PressButton& a) {
  return w.size() == 1 && Button(w[0], a.button);
}
bool Read(ScriptArguments w, ReleaseButton& a) {
  return w.size() == 1 && Button(w[0], a.button);
}
bool Read(ScriptArguments w, Click& a) {
  // Stands when the third word is left out; a third word that is no button still refuses the line.
  a.button = kLeftButton;
  return (w.size() == 2 || w.size() == 3) && Number(w[0], a.x) && Number(w[1], a.y) &&
         (w.size() == 2 || Button(w[2], a.button));
}
bool Read(ScriptArguments w, Wait& a) {
  int ms = 0;
  // Reading into an int bounds a single wait: with 32 bits at most 2147483647 ms, just under 25
  // days, so the later multiplication by 1000 fits easily in 64 bits.
  if (w.size() != 1 || !Number(w[0], ms) || ms < 0) return false;
  a.ms = static_cast<uint64_t>(ms);
  return true;
}
bool Read(ScriptArguments w, SaveShot& a) {
  if (w.size() != 1) return false;
  a.name = w[0];
  return true;
}
bool Read(ScriptArguments w, ExpectPixel& a) {
  return w.size() == 3 && Number(w[0], a.x) && Number(w[1], a.y) && Number(w[2], a.colour) &&
         a.colour >= 0 && a.colour <= 15;
}
bool Read(ScriptArguments w, ExpectExit& a) {
  return w.size() == 1 && Number(w[0], a.code) && a.code >= 0 && a.code <= 255;
}
bool Read(ScriptArguments w, MarkText& a) {
  return w.size() == 1 && UnquoteText(w[0], a.text);
}
bool Read(ScriptArguments w, CallProbe& a) {
  if (w.size() != 1) return false;
  a.name = w[0];
  return true;
}

constexpr std::string_view kTooLong = "waits of at most ten years in all";

// What each command's arguments add to the script: empty, or what is wrong.
// A command whose arguments are an event adds it at the line's moment.
template <class Event>
std::string_view Take(Event event, ScriptLine& line) {
  // The plain overloads below win over this template for their own types. An argument type without
  // an overload lands here and must be one of ScriptAction's alternatives.
  line.Add(std::move(event));
  return {};
}
std::string_view Take(Click click, ScriptLine& line) {
  line.Add(MovePointer{click.x, click.y});
  line.Add(PressButton{click.button});
  // The hold moves the line's own moment, so what follows starts after the release. A click at
  // 2000000 presses at 2000000 and releases at 2050000; a wait 100 after it ends at 2150000.
  if (!line.Pass(kClickHoldMs * 1000ull)) return kTooLong;
  line.Add(ReleaseButton{click.button});
  return {};
}
// Each wait is at most a few weeks, so the sum never wraps before it is refused.
std::string_view Take(Wait wait, ScriptLine& line) {
  return line.Pass(wait.ms * 1000) ? std::string_view() : kTooLong;
}
std::string_view Take(ConfigText config, ScriptLine& line) {
  Script& script = line.whole();
  // The outer optional tells whether a config line was met, the inner one whether it had a text.
  // So config none counts as the one config too, and a second line is refused after it.
  if (script.config) return "at most one config in a script";
  script.config.emplace(std::move(config.bytes));
  script.config_line = line.number();
  return {};
}
std::string_view Take(ExpectExit exit, ScriptLine& line) {
  Script& script = line.whole();
  if (script.expected_exit) return "at most one expect exit in a script";
  script.expected_exit = exit.code;
  script.expected_exit_line = line.number();
  return {};
}

// A mark makes no event: what runs the script never meets it.
std::string_view Take(MarkText mark, ScriptLine& line) {
  std::vector<ScriptMark>& marks = line.whole().marks;
  // Beyond kMostMarks the mark is dropped but the line still succeeds; its text has been checked
  // by Read before this.
  if (marks.size() < kMostMarks) marks.push_back({line.at(), line.number(), std::move(mark.text)});
  return {};
}

// The arguments start afresh for each line, so what Read leaves alone keeps its default, as the
// bytes of config none do. A failed Read is answered with the row's own expected text, a failed
// Take with a more specific one.
template <class Arguments>
std::string_view ReadInto(const ScriptCommand& self, ScriptArguments words, ScriptLine& line) {
  Arguments arguments;
  if (!Read(words, arguments)) return self.expected;
  return Take(std::move(arguments), line);
}

// The language. A line whose first word is a command's but whose next is
// not the rest of its name is read as the first command of that word.
constexpr ScriptCommand kCommands[] = {
    {"time", "time HH:MM[:SS]", "time HH:MM or HH:MM:SS", true, ReadInto<SetTimeOfDay>},
    {"date", "date YYYY-MM-DD", "date YYYY-MM-DD", true, ReadInto<SetDate>},
    {"config", "config \"TEXT\"|none", "config \"TEXT\" or config none", true,
     ReadInto<ConfigText>},
    {"move", "move X Y", "move X Y", true, ReadInto<MovePointer>},
    {"down", "down left|right", "down|up left|right", true, ReadInto<PressButton>},
    {"up", "up left|right", "down|up left|right", true, ReadInto<ReleaseButton>},
    {"click", "click X Y [left|right]", "click X Y [left|right]", true, ReadInto<Click>},
    {"wait", "wait MS", "wait MILLISECONDS", true, ReadInto<Wait>},
    {"shot", "shot FILE.png", "shot NAME", true, ReadInto<SaveShot>},
    {"expect pixel", "expect pixel X Y COLOUR",
     "expect pixel X Y COLOUR (0 to 15) or expect exit CODE", true, ReadInto<ExpectPixel>},
    {"expect exit", "expect exit CODE", "expect exit CODE (0 to 255)", true, ReadInto<ExpectExit>},
    {"mark", "mark \"TEXT\"", "mark \"TEXT\"", true, ReadInto<MarkText>},
    {"probe", "probe NAME", "probe NAME", false, ReadInto<CallProbe>},
};

// More words than any command takes: a line of more is read as far as its
// command, and refused.
constexpr std::size_t kMostWords = 8;

// The words are views into the line given to Split and must not outlive it.
struct Words {
  std::array<std::string_view, kMostWords> word;
  std::size_t count = 0;
  bool more = false;
};

bool Blank(char c) {
  // CR is a blank because lines are cut at LF alone, which leaves the CR of a CR LF line end on
  // the line.
  return c == ' ' || c == '\t' || c == '\r';
}

Words Split(std::string_view line) {
  Words words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && Blank(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !Blank(line[i])) ++i;
    // Only trailing blanks get here with nothing found; i is then at the end and the outer loop
    // stops.
    if (i == start) continue;
    // Tested once a further word is found, so eight words with blanks after them do not set more.
    if (words.count == kMostWords) {
      words.more = true;
      break;
    }
    words.word[words.count++] = line.substr(start, i - start);
  }
  return words;
}

// The words of a command's name, one or two.
std::pair<std::string_view, std::string_view> NameWords(std::string_view name) {
  const std::size_t space = name.find(' ');
  if (space == std::string_view::npos) return {name, {}};
  return {name.substr(0, space), name.substr(space + 1)};
}

// "a command: time, date, ..., expect or probe": each first word once.
std::string Commands() {
  std::vector<std::string_view> firsts;
  for (const ScriptCommand& command : kCommands) {
    const std::string_view first = NameWords(command.name).first;
    // A linear search keeps the table's order; both expect rows give a single "expect".
    if (std::find(firsts.begin(), firsts.end(), first) == firsts.end()) firsts.push_back(first);
  }
  std::string list = "a command: ";
  for (std::size_t i = 0; i < firsts.size(); ++i) {
    if (i > 0) list += i + 1 == firsts.size() ? " or " : ", ";
    list += firsts[i];
  }
  return list;
}

// snprintf returns the length the full text needs, or a negative number on failure. "move 100
// 50\n" needs 12, but in a buffer of 8 only 7 characters and the NUL fit, so 7 is returned and the
// line end is lost.
std::size_t Written(int n, std::span<char> out) {
  if (n <= 0 || out.empty()) return 0;
  return std::min(static_cast<std::size_t>(n), out.size() - 1);
}

}  // namespace

std::span<const ScriptCommand> ScriptCommands() {
  return kCommands;
}

bool ReadScriptLine(std::string_view text, ScriptLine& line, ScriptError& error) {
  // The cut comes before the words are split, so a plain # ends the line even within a quoted
  // text.
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos)
    text = text.substr(0, hash);
  const Words w = Split(text);
  if (w.count == 0) return true;
  auto fail = [&](std::string_view expected) {
    error = {line.number(), std::string(expected)};
    return false;
  };
  const ScriptCommand* named = nullptr;  // the whole name given
  const ScriptCommand* first = nullptr;  // its first word only
  for (const ScriptCommand& command : kCommands) {
    const auto [word, second] = NameWords(command.name);
    if (word != w.word[0]) continue;
    // For "expect exit 3" the pixel row is kept as first, then the exit row matches both words and
    // becomes named. "expect foo" leaves named null, and the pixel row's message, which tells both
    // forms, is used.
    if (first == nullptr) first = &command;
    if (second.empty() || (w.count > 1 && w.word[1] == second)) {
      named = &command;
      break;
    }
  }
  if (first == nullptr) {
    static const std::string commands = Commands();
    return fail(commands);
  }
  if (named == nullptr || w.more) return fail((named ? named : first)->expected);
  // A two-word name was matched only with at least two words present, so w.count - taken cannot
  // wrap. "expect exit" alone passes an empty span, which Read refuses.
  const std::size_t taken = NameWords(named->name).second.empty() ? 1 : 2;
  const std::string_view problem =
      named->read(*named, ScriptArguments(w.word.data() + taken, w.count - taken), line);
  return problem.empty() || fail(problem);
}

std::size_t WriteScriptLine(const SetTimeOfDay& time, std::span<char> out) {
  const int s = time.seconds;
  // The reverse of TimeOfDay: 45015 gives 45015 / 3600 = 12, 750 % 60 = 30 and 45015 % 60 = 15.
  return Written(
      std::snprintf(out.data(), out.size(), "time %02d:%02d:%02d\n", s / 3600, s / 60 % 60, s % 60),
      out);
}

std::size_t WriteScriptLine(const SetDate& date, std::span<char> out) {
  // The zero padding is needed for reading back, since Date insists on ten characters.
  return Written(std::snprintf(out.data(), out.size(), "date %04d-%02d-%02d\n", date.year,
                               date.month, date.day),
                 out);
}

std::size_t WriteConfigLine(std::optional<std::string_view> quoted, std::span<char> out) {
  if (!quoted) return Written(std::snprintf(out.data(), out.size(), "config none\n"), out);
  // A string_view need not end in a NUL, so the precision tells snprintf where to stop.
  return Written(std::snprintf(out.data(), out.size(), "config %.*s\n",
                               static_cast<int>(quoted->size()), quoted->data()),
                 out);
}

std::size_t WriteScriptLine(const MovePointer& move, std::span<char> out) {
  return Written(std::snprintf(out.data(), out.size(), "move %d %d\n", move.x, move.y), out);
}

std::size_t WriteScriptLine(const PressButton& press, std::span<char> out) {
  const std::string_view button = ButtonWord(press.button);
  return Written(std::snprintf(out.data(), out.size(), "down %.*s\n",
                               static_cast<int>(button.size()), button.data()),
                 out);
}

std::size_t WriteScriptLine(const ReleaseButton& release, std::span<char> out) {
  const std::string_view button = ButtonWord(release.button);
  return Written(std::snprintf(out.data(), out.size(), "up %.*s\n", static_cast<int>(button.size()),
                               button.data()),
                 out);
}

std::size_t WriteScriptLine(const Wait& wait, std::span<char> out) {
  return Written(std::snprintf(out.data(), out.size(), "wait %llu\n",
                               static_cast<unsigned long long>(wait.ms)),
                 out);
}

// The name is written without quotes, so it must be one word without a # to be read back as the
// same name.
std::size_t WriteShotLine(std::string_view name, std::span<char> out) {
  return Written(std::snprintf(out.data(), out.size(), "shot %.*s\n", static_cast<int>(name.size()),
                               name.data()),
                 out);
}

std::size_t WriteScriptLine(const ExpectExit& exit, std::span<char> out) {
  return Written(std::snprintf(out.data(), out.size(), "expect exit %d\n", exit.code), out);
}

// The buffer must hold the whole line: a cut one loses its line end first, then the closing quote.
std::size_t WriteMarkLine(std::string_view quoted, std::span<char> out) {
  return Written(std::snprintf(out.data(), out.size(), "mark %.*s\n",
                               static_cast<int>(quoted.size()), quoted.data()),
                 out);
}
