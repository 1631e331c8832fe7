/*
 * Holds the script language to its rules from three sides: text parsed whole, lines written by the
 * recording functions and read back, and script files taken as a stream. Parsing splits a text in
 * two: timed events go into a list, while waits, the config, the marks and the expected exit code
 * are kept beside it as facts of the whole script. ScriptFile goes over a script twice, once in
 * Open, where a caller's rule may refuse it, and again as Peek and Pop hand out the events. The
 * tests of the table of commands also read two documents from the source tree, so they need
 * ROVOS_SOURCE_DIR to point at it.
 */
#include "script/script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/mouse_driver/mouse_driver.h"
#include "script/quoted_text.h"
#include "script/script_commands.h"
#include "script/script_file.h"

namespace {

// The name of a shot, or none.
std::string Shot(const ScriptEvent& event) {
  // get_if gives null for an event of another kind, so such an event has the empty name and a rule
  // that compares names lets it through.
  const SaveShot* shot = std::get_if<SaveShot>(&event.action);
  return shot ? shot->name : "";
}

TEST(Script, ExpectExitHoldsForTheRunAndIsNoEvent) {
  Script script;
  ScriptError error;
  ASSERT_TRUE(ParseScript("click 10 20\nexpect exit 106\nwait 300\n", script, error))
      << error.expected;
  // The expected code is an optional, so this fails both on a wrong code and on none. It stops the
  // test, since the line number below means nothing without a code.
  ASSERT_EQ(script.expected_exit, 106);
  EXPECT_EQ(script.expected_exit_line, 2);
  for (const ScriptEvent& event : script.events) EXPECT_NE(event.line, 2);
}

TEST(Script, EndsAtItsLastLineTrailingWaitIncluded) {
  // Time is written in milliseconds and kept in microseconds: wait 250 ends the script at 250,000.
  // A click adds the time its button is held, which is why kClickHoldMs stands in the fourth case,
  // and a wait counts even when no event follows it.
  const struct {
    const char* text;
    uint64_t end_micros;
  } cases[] = {
      {"", 0},
      {"move 1 1\n", 0},
      {"wait 250\n", 250'000},
      {"click 1 1\nwait 1000\n# done\n", (kClickHoldMs + 1000) * 1000ull},
      {"wait 60000\nshot a.png\n", 60'000'000},
  };
  for (const auto& c : cases) {
    Script script;
    ScriptError error;
    ASSERT_TRUE(ParseScript(c.text, script, error)) << c.text;
    EXPECT_EQ(script.end_micros, c.end_micros) << c.text;
    EXPECT_FALSE(script.expected_exit) << c.text;
  }
}

TEST(Script, ABadLineNamesItsNumberAndWhatWasExpected) {
  const struct {
    const char* text;
    int line;
    const char* expected;
  } cases[] = {
      {"move 1 1\n\nmove 1\n", 3, "move X Y"},
      {"expect exit\n", 1, "expect exit CODE (0 to 255)"},
      {"expect exit 256\n", 1, "expect exit CODE (0 to 255)"},
      {"expect exit zero\n", 1, "expect exit CODE (0 to 255)"},
      {"expect exit 0\n# again\nexpect exit 0\n", 3, "at most one expect exit in a script"},
      {"expect colour 1 1 1\n", 1, "expect pixel X Y COLOUR (0 to 15) or expect exit CODE"},
      {"expect pixel 1 1 16\n", 1, "expect pixel X Y COLOUR (0 to 15) or expect exit CODE"},
      {"jump 1 1\n", 1,
       "a command: time, date, config, move, down, up, click, wait, shot, expect, mark or probe"},
  };
  for (const auto& c : cases) {
    Script script;
    ScriptError error;
    EXPECT_FALSE(ParseScript(c.text, script, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    // The expected text is compared whole, so rewording a message in the parser means changing it
    // here too.
    EXPECT_EQ(error.expected, c.expected) << c.text;
  }
}

TEST(Script, ConfigTakesAnyBytesQuotedOrNoneAndIsNoEvent) {
  using namespace std::string_literals;
  // The s suffix keeps the length of each literal. Without it the last one, which begins with a
  // zero byte, would arrive as an empty string.
  const std::string contents[] = {"3\r\n"s, ""s, "  +7 # x\n\"\\\t"s, "\0\x7f\xff\x80 9"s};
  for (const std::string& bytes : contents) {
    // Room for 16 bytes in their quoted form; the longest text here has 12. QuoteText returns how
    // many characters it wrote, and the string on the next line takes just those.
    char quoted[QuotedSize(16)];
    const std::string line = "config " + std::string(quoted, QuoteText(bytes, quoted)) + "\n";
    Script script;
    ScriptError error;
    ASSERT_TRUE(ParseScript("wait 5\n" + line, script, error)) << line << error.expected;
    // Two optionals lie one in the other: the outer tells whether the script has a config line,
    // the inner whether that line gave a text or said none. An empty text is thus not the same as
    // none, and the second case holds the two apart.
    ASSERT_TRUE(script.config && *script.config) << line;
    EXPECT_EQ(**script.config, bytes) << line;
    EXPECT_EQ(script.config_line, 2);
    EXPECT_TRUE(script.events.empty());
  }
  Script script;
  ScriptError error;
  ASSERT_TRUE(ParseScript("config none\n", script, error));
  ASSERT_TRUE(script.config);
  EXPECT_FALSE(*script.config);
  // The same Script is parsed into again, so the config of the call before must be cleared and not
  // left over.
  ASSERT_TRUE(ParseScript("wait 1\n", script, error));
  EXPECT_FALSE(script.config);
}

TEST(Script, ABadConfigLineIsRefused) {
  // A config must be one quoted text and nothing after it. Refused are a bare value, a quote left
  // open, text after the closing quote, an unknown escape, an \x with a single digit and a second
  // text; each gets the same message, and only a repeated config has one of its own.
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"config 3\n", "config \"TEXT\" or config none"},
      {"config\n", "config \"TEXT\" or config none"},
      {"config \"3\n", "config \"TEXT\" or config none"},
      {"config \"a\"b\"\n", "config \"TEXT\" or config none"},
      {"config \"\\q\"\n", "config \"TEXT\" or config none"},
      {"config \"\\x4\"\n", "config \"TEXT\" or config none"},
      {"config \"a\" \"b\"\n", "config \"TEXT\" or config none"},
      {"config none\nconfig none\n", "at most one config in a script"},
  };
  for (const auto& c : cases) {
    Script script;
    ScriptError error;
    EXPECT_FALSE(ParseScript(c.text, script, error)) << c.text;
    EXPECT_EQ(error.expected, c.expected) << c.text;
  }
}

TEST(Script, TheOlderFormKeepsItsMessageAndDropsTheExitExpectation) {
  // This overload gives back only events and a ready message, which puts the line number and the
  // word expected before the text that ScriptError carries. It has nowhere to keep an exit code,
  // yet a script with expect exit must still parse.
  std::vector<ScriptEvent> events;
  std::string error;
  EXPECT_FALSE(ParseScript("wait 1\nmove 1\n", events, error));
  EXPECT_EQ(error, "line 2: expected move X Y");
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(ParseScript("expect exit 0\nclick 5 6 right\n", events, error)) << error;
  ASSERT_EQ(events.size(), 3u);
  // One click line becomes three events: the move, the press and, kClickHoldMs later, the release.
  // All the same, the expect exit line before it adds none.
  EXPECT_EQ(events[0].action, ScriptAction(MovePointer{5, 6}));
  EXPECT_EQ(events[1].action, ScriptAction(PressButton{2}));
  EXPECT_EQ(events[2].action, ScriptAction(ReleaseButton{2}));
  EXPECT_EQ(events[2].at_micros, kClickHoldMs * 1000ull);
}

TEST(Script, DatesAreDaysOfTheCalendar) {
  // A year divisible by 100 has a 29 February only when 400 divides it too, so 2000 is good and
  // 2100 is not. A real day can be refused as well: 1979-12-31 for its year, and 2026-1-01 because
  // its month has a single digit.
  const struct {
    const char* date;
    bool good;
  } cases[] = {
      {"2026-02-28", true},  {"2028-02-29", true},  {"2000-02-29", true},  {"2026-12-31", true},
      {"2026-02-29", false}, {"2026-02-30", false}, {"2100-02-29", false}, {"2026-04-31", false},
      {"2026-13-01", false}, {"2026-00-10", false}, {"1979-12-31", false}, {"2026-1-01", false},
  };
  for (const auto& c : cases) {
    Script script;
    ScriptError error;
    EXPECT_EQ(ParseScript(std::string("date ") + c.date + "\n", script, error), c.good) << c.date;
  }
}

TEST(Script, AByteOrderMarkBeginsTheFirstLineOnly) {
  Script script;
  ScriptError error;
  // The three bytes are the UTF-8 byte order mark, and both lines end in a carriage return and a
  // line feed, as Windows editors write them. Neither may reach the command's words.
  ASSERT_TRUE(ParseScript("\xEF\xBB\xBFmove 1 2\r\nwait 5\r\n", script, error)) << error.expected;
  ASSERT_EQ(script.events.size(), 1u);
  EXPECT_EQ(script.events[0].action, ScriptAction(MovePointer{1, 2}));
  // At the start of a later line the same bytes are part of the command's name, which then matches
  // no command.
  EXPECT_FALSE(ParseScript("move 1 2\n\xEF\xBB\xBFwait 5\n", script, error));
  EXPECT_EQ(error.line, 2);
}

TEST(Script, TheWaitsOfAScriptAddUpToTenYearsAtMost) {
  // Ten years in waits of the longest kind, then one millisecond more.
  const uint64_t longest_wait_micros = uint64_t{2147483647} * 1000;
  // The division rounds down, so the loop below stays under the limit. One such wait is a little
  // under 25 days.
  const uint64_t whole = kLongestScriptMicros / longest_wait_micros;
  ScriptParser parser;
  std::vector<ScriptEvent> events;
  ScriptError error;
  for (uint64_t i = 0; i < whole; ++i) ASSERT_TRUE(parser.Line("wait 2147483647", events, error));
  // What is left is shorter than one longest wait, so a single line can hold it. It brings the
  // total exactly to the limit, which is still allowed; one millisecond more is not.
  const uint64_t left_ms = (kLongestScriptMicros - parser.whole().end_micros) / 1000;
  ASSERT_TRUE(parser.Line("wait " + std::to_string(left_ms), events, error));
  EXPECT_EQ(parser.whole().end_micros, kLongestScriptMicros);
  EXPECT_FALSE(parser.Line("wait 1", events, error));
  EXPECT_EQ(error.expected, "waits of at most ten years in all");
  EXPECT_FALSE(parser.Line("click 1 1", events, error)) << "a click's hold is time too";
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // ASSERT_TRUE would need a function that returns void, so a file that cannot be opened is noted
  // as a failure here and the reading goes on to give an empty text.
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// TEXT with every FROM in it replaced by TO. The documents are read with
// plain finds rather than <regex>, whose automaton would double this file's
// compile time in every build.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // The search goes on behind the text just put in, so a TO that holds FROM is not replaced again.
  // FROM must not be empty: find would match at every step and the loop would not end.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The synopses of the language's document: the code in the first column of
// its table of commands, with markdown's \| read as |.
std::multiset<std::string> SynopsesOfTheDocument() {
  std::istringstream in(ReadText(std::string(ROVOS_SOURCE_DIR) + "/docs/replay-scripts.md"));
  // A multiset keeps repeats, so a command told twice in the document differs from one told once;
  // a set would hide it.
  std::multiset<std::string> synopses;
  std::string line;
  bool table = false;
  while (std::getline(in, line)) {
    if (line.starts_with("| Command |")) table = true;
    if (!table || line.starts_with("| Command |") || line.starts_with("|---")) continue;
    // The first line without a leading bar ends the table, so later tables in the document are not
    // read.
    if (!line.starts_with("|")) break;
    // The cell ends at a bar with a space on each side. A bar inside a synopsis is written with a
    // backslash before it, so it does not match and the synopsis stays whole.
    const std::string cell = line.substr(0, line.find(" | ", 1));
    // Each pair of backticks holds one synopsis.
    for (std::size_t open = cell.find('`'), close = 0; open != std::string::npos;
         open = cell.find('`', close + 1)) {
      // For a cell that begins "| `a` or `b`" the first round finds 2 and 4 and takes a; the next
      // search starts at 5 and comes to b. A backtick without a partner ends the loop.
      close = cell.find('`', open + 1);
      if (close == std::string::npos) break;
      synopses.insert(ReplaceAll(cell.substr(open + 1, close - open - 1), "\\|", "|"));
    }
  }
  return synopses;
}

// The synopses of rovos-replay(1): the item lines of its SCRIPTS, read as
// they show, without roff's fonts.
std::multiset<std::string> SynopsesOfTheManualPage() {
  std::istringstream in(ReadText(std::string(ROVOS_SOURCE_DIR) + "/packaging/rovos-replay.1.in"));
  std::multiset<std::string> synopses;
  std::string line, section;
  bool item = false;
  while (std::getline(in, line)) {
    if (line.starts_with(".SH ")) section = line.substr(4);
    if (section == "SCRIPTS" && item) {
      // The font marks go first, then the escapes for a quote and a hyphen, so that \fBwait\fR
      // \fIMS\fR would be read as wait MS, the way the table writes a synopsis.
      for (const char* font : {"\\fB", "\\fI", "\\fR", "\\fP"}) line = ReplaceAll(line, font, "");
      synopses.insert(ReplaceAll(ReplaceAll(line, "\\(dq", "\""), "\\-", "-"));
    }
    // Set last, because .TP announces the line after it: the flag must be seen by the next round
    // and not by this one.
    item = line == ".TP";
  }
  return synopses;
}

// As the options are held to --help and the manual pages: every command the
// user may write is told in both documents with its synopsis, once, and
// nothing else is told as a command.
TEST(ScriptCommands, BothDocumentsTellExactlyTheCommandsOfTheTable) {
  std::multiset<std::string> documented;
  for (const ScriptCommand& command : ScriptCommands()) {
    // The space after the name makes sure that the synopsis starts with the whole name, not with a
    // longer word, and that something follows it.
    EXPECT_TRUE(command.synopsis.starts_with(std::string(command.name) + " ")) << command.name;
    // A command not marked as documented is left out of this list, so a document that tells of it
    // fails the comparison below just as one that forgets a documented command does.
    if (command.documented) documented.insert(std::string(command.synopsis));
  }
  EXPECT_EQ(SynopsesOfTheDocument(), documented) << "docs/replay-scripts.md";
  EXPECT_EQ(SynopsesOfTheManualPage(), documented) << "rovos-replay(1)";
}

// What a recording writes is read back as what it wrote.
TEST(ScriptCommands, TheLinesARecordingWritesReadBackAsTheirArguments) {
  char out[64];
  // Copies the line out of the shared buffer at once. The rows of the table below are evaluated in
  // order, so each row has its own text before the next one writes over the buffer.
  const auto text = [&](std::size_t n) { return std::string(out, n); };
  // Each row holds what the writer produced, the exact line expected and the event it should read
  // back as. The time is given in seconds of the day: 12 * 3600 + 34 * 60 + 5 is 45245, written as
  // 12:34:05. Months and days are filled to two digits.
  const struct {
    std::string written;
    const char* line;
    std::optional<ScriptAction> action;  // none: no event
  } cases[] = {
      {text(WriteScriptLine(SetTimeOfDay{12 * 3600 + 34 * 60 + 5}, out)), "time 12:34:05\n",
       SetTimeOfDay{12 * 3600 + 34 * 60 + 5}},
      {text(WriteScriptLine(SetDate{2027, 1, 9}, out)), "date 2027-01-09\n", SetDate{2027, 1, 9}},
      {text(WriteScriptLine(MovePointer{639, 0}, out)), "move 639 0\n", MovePointer{639, 0}},
      {text(WriteScriptLine(PressButton{kRightButton}, out)), "down right\n",
       PressButton{kRightButton}},
      {text(WriteScriptLine(ReleaseButton{kLeftButton}, out)), "up left\n",
       ReleaseButton{kLeftButton}},
      {text(WriteShotLine("rovos-0001.png", out)), "shot rovos-0001.png\n",
       SaveShot{"rovos-0001.png"}},
      {text(WriteScriptLine(Wait{1500}, out)), "wait 1500\n", std::nullopt},
      {text(WriteScriptLine(ExpectExit{106}, out)), "expect exit 106\n", std::nullopt},
      {text(WriteConfigLine("\"3\\r\\n\"", out)), "config \"3\\r\\n\"\n", std::nullopt},
      {text(WriteConfigLine(std::nullopt, out)), "config none\n", std::nullopt},
      {text(WriteMarkLine("\"the\\x20menu\"", out)), "mark \"the\\x20menu\"\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.written, c.line);
    Script script;
    ScriptError error;
    ASSERT_TRUE(ParseScript(c.written, script, error)) << error.expected;
    // Waits, exit codes, configs and marks parse without leaving an event, so a row without an
    // action must give an empty list, not merely a different event.
    ASSERT_EQ(script.events.size(), c.action ? 1u : 0u);
    if (c.action) {
      EXPECT_EQ(script.events[0].action, *c.action);
    }
  }
  Script script;
  ScriptError error;
  ASSERT_TRUE(ParseScript(text(WriteScriptLine(Wait{1500}, out)) +
                              text(WriteScriptLine(ExpectExit{106}, out)) +
                              text(WriteConfigLine("\"3\\r\\n\"", out)),
                          script, error));
  // Rows without an event prove only that their lines parse. Here their values are looked at: 1500
  // ms come back as 1,500,000 microseconds, and the escapes in the config as the two bytes they
  // stand for.
  EXPECT_EQ(script.end_micros, 1'500'000u);
  EXPECT_EQ(script.expected_exit, 106);
  EXPECT_EQ(script.config, std::optional<std::optional<std::string>>("3\r\n"));
}

// A mark makes no event, so a replay passes over it; the script keeps it
// with its moment and line, and only so many.
TEST(ScriptCommands, AMarkNamesItsMomentAndMakesNoEvent) {
  Script script;
  ScriptError error;
  ASSERT_TRUE(
      ParseScript("wait 1500\nmark \"the\\x20menu\"\nclick 1 2\nmark \"\"\n", script, error))
      << error.expected;
  EXPECT_EQ(script.events.size(), 3u);
  // The second mark comes after the click, so its moment includes the time the button is held. Its
  // empty text is kept like any other.
  const std::vector<ScriptMark> marks = {{1'500'000, 2, "the menu"},
                                         {1'500'000 + kClickHoldMs * 1000, 4, ""}};
  EXPECT_EQ(script.marks, marks);
  for (const char* bad : {"mark", "mark menu", "mark \"a\" \"b\""}) {
    EXPECT_FALSE(ParseScript(bad, script, error)) << bad;
    EXPECT_EQ(error.expected, "mark \"TEXT\"") << bad;
  }
  std::string many;
  // Five marks more than are kept. The script still parses and the extra marks are dropped, while
  // the waits between them go on counting, as the end time shows.
  for (std::size_t i = 0; i < kMostMarks + 5; ++i) many += "mark \"m\"\nwait 1\n";
  ASSERT_TRUE(ParseScript(many, script, error));
  EXPECT_EQ(script.marks.size(), kMostMarks);
  EXPECT_EQ(script.end_micros, (kMostMarks + 5) * 1000);
}

// A line is cut to what the buffer holds, never written beyond it.
TEST(ScriptCommands, ALineLongerThanItsBufferIsCut) {
  char out[8] = "-------";
  // The span offers 6 of the 8 bytes: five go to "shot " and the sixth to the closing zero, which
  // the returned length leaves out. The dash that follows must still be there, as it lies outside
  // the span.
  EXPECT_EQ(WriteShotLine("a-long-name.png", std::span<char>(out, 6)), 5u);
  EXPECT_EQ(std::string(out, 7), std::string("shot \0-", 7));
}

// Gives each test one script file on disk, which it may write again while a ScriptFile has it
// open, and removes it afterwards.
class ScriptFiles : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(path.c_str()); }
  void Write(const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the caller goes on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // The events a run takes, one after the other.
  static std::vector<ScriptEvent> Run(ScriptFile& file) {
    std::vector<ScriptEvent> events;
    // Null means the end of the run, either after the last event or because a line was found
    // changed; changed_line tells which. The event is copied before Pop moves on.
    while (const ScriptEvent* event = file.Peek()) {
      events.push_back(*event);
      file.Pop();
    }
    return events;
  }
  static void ExpectSame(const std::vector<ScriptEvent>& a, const std::vector<ScriptEvent>& b) {
    // Guards the indexing below, but leaves only this function: the calling test goes on after a
    // failure.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].at_micros, b[i].at_micros) << i;
      EXPECT_EQ(a[i].line, b[i].line) << i;
      EXPECT_EQ(a[i].action, b[i].action) << i;
    }
  }

  // The process id keeps tests that run side by side from writing each other's file.
  const std::string path = ::testing::TempDir() + "script_test_" + std::to_string(getpid());
};

TEST_F(ScriptFiles, AreReadWithinTheirLimits) {
  const ScriptLimits small{.line_bytes = 8, .script_bytes = 32};
  const struct {
    const char* what;
    std::string bytes;
    int line;  // 0: read whole
    const char* problem;
  } cases[] = {
      {"lines of eight bytes", "wait 100\nwait 200\n", 0, ""},
      {"a line of nine", "wait 100\nwait 1000\n", 2, "a line longer than 8 bytes"},
      {"the last line without its end", "wait 100\nwait 1000", 2, "a line longer than 8 bytes"},
      {"32 bytes", std::string(32, '\n'), 0, ""},
      {"33 bytes", std::string(33, '\n'), 33, "the script goes on beyond 32 bytes"},
      {"a bad line", "wait 1\nmove 1\n", 2, "expected move X Y"},
  };
  for (const auto& c : cases) {
    Write(c.bytes);
    ScriptFile file;
    ScriptReadError error;
    EXPECT_EQ(file.Open(path.c_str(), error, {}, small), c.line == 0) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what;
    EXPECT_EQ(error.problem, c.problem) << c.what;
  }
}

TEST_F(ScriptFiles, AFolderOrAMissingFileIsNoScript) {
  ScriptFile folder, missing;
  ScriptReadError error;
  EXPECT_FALSE(folder.Open(::testing::TempDir().c_str(), error));
  EXPECT_EQ(error.problem, "is a directory");
  EXPECT_FALSE(missing.Open("/no/such/script.txt", error));
  // The error still held the folder's problem, so Open has to clear it: an empty problem is how a
  // file that could not be opened is told from one that was refused.
  EXPECT_EQ(error.problem, "") << "cannot be read at all";
}

// A run takes the same events as the script parsed whole, from a file or a
// pipe, with what the tool appends after the last line.
TEST_F(ScriptFiles, RunAsAStreamTheyGiveTheEventsOfTheWholeText) {
  std::string text = "\xEF\xBB\xBF# a demo\ntime 12:00\nconfig \"3\\r\\n\"\n";
  // Makes more than 200,000 bytes, so the text takes several reads of 64 KiB and lines get split
  // between them. The last line has no end of its own, which must not lose its wait.
  for (int i = 0; i < 5000; ++i)
    text += "move " + std::to_string(i % 640) + " 5\nclick 3 4 right\nwait 7\nshot s.png\n";
  text += "expect exit 0\nwait 10";
  Script whole;
  ScriptError parse_error;
  ASSERT_TRUE(ParseScript(text, whole, parse_error)) << parse_error.expected;
  const ScriptEvent appended{whole.end_micros, 0, CallProbe{"end"}};
  whole.events.push_back(appended);
  Write(text);
  for (const bool piped : {false, true}) {
    ScriptFile file;
    ScriptReadError error;
    // The pipe is opened by its name under /dev/fd, through the same Open that takes a path. It
    // cannot be read a second time, so the events of the run must come from what Open took of it.
    FILE* pipe = piped ? popen(("cat '" + path + "'").c_str(), "r") : nullptr;
    const std::string from = piped ? "/dev/fd/" + std::to_string(fileno(pipe)) : path;
    ASSERT_TRUE(file.Open(from.c_str(), error)) << error.line << ": " << error.problem;
    if (pipe != nullptr) pclose(pipe);
    EXPECT_EQ(file.whole().end_micros, whole.end_micros);
    EXPECT_EQ(file.whole().expected_exit, 0);
    EXPECT_EQ(file.whole().config, whole.config);
    file.Append(appended);
    ExpectSame(Run(file), whole.events);
    EXPECT_EQ(file.changed_line(), 0);
  }
}

TEST_F(ScriptFiles, TakeTheToolsRulesBeforeAnythingRunsAndTellOfAChangeAfter) {
  Write("wait 1\nshot a.png\nshot b.png\nwait 1\n");
  ScriptFile refused;
  ScriptReadError error;
  int looked_at = 0;
  EXPECT_FALSE(refused.Open(path.c_str(), error, [&](const ScriptEvent& event) -> std::string {
    ++looked_at;
    return Shot(event) == "b.png" ? "no b" : "";
  }));
  EXPECT_EQ(looked_at, 2);
  EXPECT_EQ(error.line, 3);
  EXPECT_EQ(error.problem, "no b");

  ScriptFile changed;
  ASSERT_TRUE(changed.Open(path.c_str(), error));
  Write("wait 1\nshot a.png\nshot\n");
  EXPECT_TRUE(Run(changed).empty()) << "nothing runs of what was written after the check";
  EXPECT_EQ(changed.changed_line(), 1);
}

// A script that grows once the run has begun: what the check read runs, up
// to the read that finds the file grown, and no line after it.
TEST_F(ScriptFiles, RunOnlyWhatWasCheckedThoughTheyGrowAsTheyRun) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "move 1 1\n";
  Write(text);
  ScriptFile file;
  ScriptReadError error;
  int shots = 0;
  ASSERT_TRUE(file.Open(path.c_str(), error, [&](const ScriptEvent& event) {
    // The count is captured by reference, so it takes in the events of the check and of the run
    // alike. Zero at the end shows that the rule never met the shot added later.
    shots += std::holds_alternative<SaveShot>(event.action);
    return std::string();
  }));
  // Makes the run do its first read while the file is still as it was checked. Without this the
  // growth would be found at once and no event would come out.
  ASSERT_NE(file.Peek(), nullptr);
  std::ofstream(path, std::ios::binary | std::ios::app) << "shot ../escape.png\nprobe x\n";
  const std::vector<ScriptEvent> events = Run(file);
  const int read = 64 * 1024 / 9;  // the whole lines of the first read
  EXPECT_EQ(events.size(), std::size_t(read));
  EXPECT_EQ(file.changed_line(), read + 1);
  EXPECT_EQ(shots, 0);
  for (const ScriptEvent& event : events) EXPECT_EQ(event.action, ScriptAction(MovePointer{1, 1}));
}

// The run holds each line to the rule again, with a copy of it of its own:
// a rule that counts counts the run's lines from nothing.
TEST_F(ScriptFiles, HoldEveryLineToTheToolsRulesAsItRuns) {
  Write("wait 1\nshot a.png\nshot b.png\nshot c.png\n");
  bool running = false;
  ScriptFile file;
  ScriptReadError error;
  ASSERT_TRUE(file.Open(path.c_str(), error,
                        [&running, shots = 0](const ScriptEvent& event) mutable -> std::string {
                          if (++shots > 3) return "more than 3 shots";
                          return running && Shot(event) == "b.png" ? "no b" : "";
                        }));
  running = true;
  const std::vector<ScriptEvent> events = Run(file);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(Shot(events[0]), "a.png");
  EXPECT_EQ(file.changed_line(), 3) << "a line against the rule ends the run there";
}

}  // namespace
