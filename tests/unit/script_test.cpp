#include "script/script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include "script/quoted_text.h"
#include "script/script_file.h"

namespace {

// The name of a shot, or none.
std::string Shot(const ScriptEvent& event) {
  const SaveShot* shot = std::get_if<SaveShot>(&event.action);
  return shot ? shot->name : "";
}

TEST(Script, ExpectExitHoldsForTheRunAndIsNoEvent) {
  Script script;
  ScriptError error;
  ASSERT_TRUE(ParseScript("click 10 20\nexpect exit 106\nwait 300\n", script, error))
      << error.expected;
  ASSERT_EQ(script.expected_exit, 106);
  EXPECT_EQ(script.expected_exit_line, 2);
  for (const ScriptEvent& event : script.events) EXPECT_NE(event.line, 2);
}

TEST(Script, EndsAtItsLastLineTrailingWaitIncluded) {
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
       "a command: time, date, config, move, down, up, click, wait, shot, expect or probe"},
  };
  for (const auto& c : cases) {
    Script script;
    ScriptError error;
    EXPECT_FALSE(ParseScript(c.text, script, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.expected, c.expected) << c.text;
  }
}

TEST(Script, ConfigTakesAnyBytesQuotedOrNoneAndIsNoEvent) {
  using namespace std::string_literals;
  const std::string contents[] = {"3\r\n"s, ""s, "  +7 # x\n\"\\\t"s, "\0\x7f\xff\x80 9"s};
  for (const std::string& bytes : contents) {
    char quoted[QuotedSize(16)];
    const std::string line = "config " + std::string(quoted, QuoteText(bytes, quoted)) + "\n";
    Script script;
    ScriptError error;
    ASSERT_TRUE(ParseScript("wait 5\n" + line, script, error)) << line << error.expected;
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
  ASSERT_TRUE(ParseScript("wait 1\n", script, error));
  EXPECT_FALSE(script.config);
}

TEST(Script, ABadConfigLineIsRefused) {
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
  std::vector<ScriptEvent> events;
  std::string error;
  EXPECT_FALSE(ParseScript("wait 1\nmove 1\n", events, error));
  EXPECT_EQ(error, "line 2: expected move X Y");
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(ParseScript("expect exit 0\nclick 5 6 right\n", events, error)) << error;
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].action, ScriptAction(MovePointer{5, 6}));
  EXPECT_EQ(events[1].action, ScriptAction(PressButton{2}));
  EXPECT_EQ(events[2].action, ScriptAction(ReleaseButton{2}));
  EXPECT_EQ(events[2].at_micros, kClickHoldMs * 1000ull);
}

TEST(Script, DatesAreDaysOfTheCalendar) {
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
  ASSERT_TRUE(ParseScript("\xEF\xBB\xBFmove 1 2\r\nwait 5\r\n", script, error)) << error.expected;
  ASSERT_EQ(script.events.size(), 1u);
  EXPECT_EQ(script.events[0].action, ScriptAction(MovePointer{1, 2}));
  EXPECT_FALSE(ParseScript("move 1 2\n\xEF\xBB\xBFwait 5\n", script, error));
  EXPECT_EQ(error.line, 2);
}

TEST(Script, TheWaitsOfAScriptAddUpToTenYearsAtMost) {
  // Ten years in waits of the longest kind, then one millisecond more.
  const uint64_t longest_wait_micros = uint64_t{2147483647} * 1000;
  const uint64_t whole = kLongestScriptMicros / longest_wait_micros;
  ScriptParser parser;
  std::vector<ScriptEvent> events;
  ScriptError error;
  for (uint64_t i = 0; i < whole; ++i) ASSERT_TRUE(parser.Line("wait 2147483647", events, error));
  const uint64_t left_ms = (kLongestScriptMicros - parser.whole().end_micros) / 1000;
  ASSERT_TRUE(parser.Line("wait " + std::to_string(left_ms), events, error));
  EXPECT_EQ(parser.whole().end_micros, kLongestScriptMicros);
  EXPECT_FALSE(parser.Line("wait 1", events, error));
  EXPECT_EQ(error.expected, "waits of at most ten years in all");
  EXPECT_FALSE(parser.Line("click 1 1", events, error)) << "a click's hold is time too";
}

class ScriptFiles : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(path.c_str()); }
  void Write(const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // The events a run takes, one after the other.
  static std::vector<ScriptEvent> Run(ScriptFile& file) {
    std::vector<ScriptEvent> events;
    while (const ScriptEvent* event = file.Peek()) {
      events.push_back(*event);
      file.Pop();
    }
    return events;
  }
  static void ExpectSame(const std::vector<ScriptEvent>& a, const std::vector<ScriptEvent>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].at_micros, b[i].at_micros) << i;
      EXPECT_EQ(a[i].line, b[i].line) << i;
      EXPECT_EQ(a[i].action, b[i].action) << i;
    }
  }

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
  EXPECT_EQ(error.problem, "") << "cannot be read at all";
}

// A run takes the same events as the script parsed whole, from a file or a
// pipe, with what the tool appends after the last line.
TEST_F(ScriptFiles, RunAsAStreamTheyGiveTheEventsOfTheWholeText) {
  std::string text = "\xEF\xBB\xBF# a demo\ntime 12:00\nconfig \"3\\r\\n\"\n";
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
    shots += std::holds_alternative<SaveShot>(event.action);
    return std::string();
  }));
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
