// The window program's command line: what each argument list gives, and the
// one-line error that names a bad one.
#include "programs/rovos/window_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The table holds no std::string: GCC 12 at -O3 warns of maybe-uninitialized
// strings in a large array of aggregates that own them.
struct Expected {
  // These defaults are what an empty argument list must give. A row names just the fields its
  // arguments change, yet every field is compared, so an option that also disturbs another field
  // fails its row.
  bool help = false;
  bool version = false;
  bool fullscreen = false;
  bool home = false;
  // 0 means no --scale was given; it can't be mistaken for a given factor, since accepted ones run
  // from 1 to 16.
  int scale = 0;
  // Empty means the option is absent. An empty name never comes from the command line, as
  // "--record=" and "--play=" are errors.
  const char* record = "";
  const char* play = "";
  // Millionths of a second from the script's beginning: "1:30.5" is 60 + 30.5 = 90.5 seconds, so
  // 90'500'000.
  uint64_t start_micros = 0;
  double speed = 1;
  bool loop = false;
};

// A row expects either options or an error. With an error set, the expected options are not looked
// at, and such rows leave them as {}.
struct Case {
  std::vector<const char*> args;  // after the program's name
  Expected expected;
  const char* error;  // without the hint to --help; empty: none
};

// Puts a program name in front, so the row's arguments begin at index 1 as they do in main. Unlike
// main's argv, the array has no null pointer after its last element, so the parser must stop at
// the count. The array ends with this call, while the strings in it are literals that last.
ParsedOptions Parse(const std::vector<const char*>& args) {
  std::vector<const char*> argv = {"rovos"};
  argv.insert(argv.end(), args.begin(), args.end());
  return ParseWindowOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(WindowOptions, EachArgumentListGivesItsOptionsOrTheErrorNamingTheBadArgument) {
  // Designated initializers must keep the order in which Expected declares its fields, or the
  // table does not compile. Some rows fix rules of precedence: of two --scale options the last
  // wins, "--record" takes the next argument even if it looks like an option, and "--" ends the
  // options.
  const Case cases[] = {
      {{}, {}, ""},
      {{"--help"}, {.help = true}, ""},
      {{"--version"}, {.version = true}, ""},
      {{"--fullscreen"}, {.fullscreen = true}, ""},
      {{"--home"}, {.home = true}, ""},
      {{"--scale", "2"}, {.scale = 2}, ""},
      {{"--scale=3"}, {.scale = 3}, ""},
      {{"--scale", "16"}, {.scale = 16}, ""},
      {{"--home", "--fullscreen", "--scale", "1"},
       {.fullscreen = true, .home = true, .scale = 1},
       ""},
      {{"--scale", "2", "--scale", "4"}, {.scale = 4}, ""},
      {{"--record", "session.txt"}, {.record = "session.txt"}, ""},
      {{"--record=a b.txt"}, {.record = "a b.txt"}, ""},
      {{"--record", "--home"}, {.record = "--home"}, ""},
      {{"--home", "--record", "s.txt", "--scale", "2"},
       {.home = true, .scale = 2, .record = "s.txt"},
       ""},
      // Arguments that are no options are ignored, as the shell always did.
      {{"config.cfg", "x", "", "--home"}, {.home = true}, ""},
      {{"--fulscreen"}, {}, "rovos: unknown option '--fulscreen'"},
      {{"-h"}, {.help = true}, ""},
      {{"-"}, {}, ""},
      {{"--", "--fullscreen"}, {}, ""},
      {{"--home", "--", "-x"}, {.home = true}, ""},
      {{"-x"}, {}, "rovos: unknown option '-x'"},
      {{"--fullscreen=1"}, {}, "rovos: unknown option '--fullscreen=1'"},
      {{"--home=x"}, {}, "rovos: unknown option '--home=x'"},
      {{"--scale"}, {}, "rovos: --scale needs a number"},
      {{"--record"}, {}, "rovos: --record needs a file name"},
      {{"--record="}, {}, "rovos: --record needs a file name"},
      {{"--scale", "0"}, {}, "rovos: --scale takes a whole number from 1 to 16, not '0'"},
      {{"--scale", "17"}, {}, "rovos: --scale takes a whole number from 1 to 16, not '17'"},
      {{"--scale", "-2"}, {}, "rovos: --scale takes a whole number from 1 to 16, not '-2'"},
      {{"--scale=2x"}, {}, "rovos: --scale takes a whole number from 1 to 16, not '2x'"},
      {{"--scale="}, {}, "rovos: --scale takes a whole number from 1 to 16, not ''"},
      {{"--scale", "99999999999"},
       {},
       "rovos: --scale takes a whole number from 1 to 16, not '99999999999'"},
      {{"--play", "s.txt"}, {.play = "s.txt"}, ""},
      {{"--play", "s.txt", "--start", "1:30.5", "--speed", "0.25", "--loop"},
       {.play = "s.txt", .start_micros = 90'500'000, .speed = 0.25, .loop = true},
       ""},
      {{"--play=s.txt", "--start=12"}, {.play = "s.txt", .start_micros = 12'000'000}, ""},
      {{"--play", "s.txt", "--start", "0.1", "--speed", "8"},
       {.play = "s.txt", .start_micros = 100'000, .speed = 8},
       ""},
      {{"--play"}, {}, "rovos: --play needs a file name"},
      {{"--play="}, {}, "rovos: --play needs a file name"},
      {{"--play", "s.txt", "--start", "1:5"},
       {},
       "rovos: --start takes seconds or minutes:seconds, not '1:5'"},
      {{"--play", "s.txt", "--start", "1:60"},
       {},
       "rovos: --start takes seconds or minutes:seconds, not '1:60'"},
      {{"--play", "s.txt", "--start", "-3"},
       {},
       "rovos: --start takes seconds or minutes:seconds, not '-3'"},
      {{"--play", "s.txt", "--speed", "9"},
       {},
       "rovos: --speed takes a number from 0.25 to 8, not '9'"},
      {{"--play", "s.txt", "--speed", "0.2"},
       {},
       "rovos: --speed takes a number from 0.25 to 8, not '0.2'"},
      {{"--loop"}, {}, "rovos: --start, --speed and --loop belong to --play"},
      {{"--start", "3"}, {}, "rovos: --start, --speed and --loop belong to --play"},
      // The first bad argument is named, whatever comes before or after it.
      {{"--help", "--bogus", "--worse"}, {}, "rovos: unknown option '--bogus'"},
  };
  for (const Case& c : cases) {
    std::string args;
    // Brackets keep an empty argument visible as "[]" and show "a b.txt" as one argument, not two.
    for (const char* a : c.args) args += std::string("[") + a + "] ";
    // All rows share the checks below, so a failure's line number alone would not tell which row
    // failed. The trace lasts until the end of this pass of the loop.
    SCOPED_TRACE(args);
    const ParsedOptions parsed = Parse(c.args);
    if (*c.error != '\0') {
      // The whole message is compared, so a row also fails if the hint is lost or a second error
      // is appended.
      EXPECT_EQ(parsed.error, std::string(c.error) + "; see rovos --help");
      continue;
    }
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.options.help, c.expected.help);
    EXPECT_EQ(parsed.options.version, c.expected.version);
    EXPECT_EQ(parsed.options.fullscreen, c.expected.fullscreen);
    EXPECT_EQ(parsed.options.home, c.expected.home);
    EXPECT_EQ(parsed.options.scale, c.expected.scale);
    EXPECT_EQ(parsed.options.record, c.expected.record);
    EXPECT_EQ(parsed.options.play, c.expected.play);
    EXPECT_EQ(parsed.options.start_micros, c.expected.start_micros);
    // Exact comparison works here because 0.25, 1 and 8 have exact binary forms; a speed such as
    // 0.3 would depend on how it is rounded.
    EXPECT_EQ(parsed.options.speed, c.expected.speed);
    EXPECT_EQ(parsed.options.loop, c.expected.loop);
  }
}

// Looks for each piece of text anywhere in the usage, without regard to order or layout. Options
// that take a value are sought with their placeholder, so "--scale" without its " N" fails. A new
// option is checked only once it is added to this list.
TEST(WindowOptions, TheUsageNamesEveryOptionAndTheFilesReadAtStart) {
  const std::string usage = UsageText();
  for (const char* word :
       {"--home", "--fullscreen", "--scale N", "--record FILE", "--help", "--version", "config.cfg",
        "LITT.CHR", "--play SCRIPT", "--start T", "--speed N", "--loop"})
    EXPECT_NE(usage.find(word), std::string::npos) << word;
}

}  // namespace
