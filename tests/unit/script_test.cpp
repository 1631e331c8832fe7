#include "script/script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "script/quoted_text.h"

namespace {

using Kind = ScriptEvent::Kind;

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
  EXPECT_EQ(events[0].kind, Kind::kMove);
  EXPECT_EQ(events[1].kind, Kind::kDown);
  EXPECT_EQ(events[1].a, 2);
  EXPECT_EQ(events[2].kind, Kind::kUp);
  EXPECT_EQ(events[2].at_micros, kClickHoldMs * 1000ull);
}

TEST(Script, AFileIsReadWithinItsLimits) {
  const std::string path = ::testing::TempDir() + "script_test_" + std::to_string(getpid());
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
  };
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    std::string text = "old";
    ScriptReadError error;
    EXPECT_EQ(ReadScriptFile(path.c_str(), text, error, small), c.line == 0) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what;
    EXPECT_EQ(error.problem, c.problem) << c.what;
    EXPECT_EQ(text, c.line == 0 ? c.bytes : "") << c.what;
  }
  std::remove(path.c_str());
}

TEST(Script, AFolderOrAMissingFileIsNoScript) {
  std::string text;
  ScriptReadError error;
  EXPECT_FALSE(ReadScriptFile(::testing::TempDir().c_str(), text, error));
  EXPECT_EQ(error.problem, "is a directory");
  EXPECT_FALSE(ReadScriptFile("/no/such/script.txt", text, error));
  EXPECT_EQ(error.problem, "") << "cannot be read at all";
}

}  // namespace
