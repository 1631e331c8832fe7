// The window program's command line: what each argument list gives, and the
// one-line error that names a bad one.
#include "programs/rovos/window_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a table of argument lists through the parser and compares the error text and, where none is
// expected, each option. A row's arguments get a program name in front, go through
// ParseWindowOptions, and come back as options and error together. Two further tests check the
// version line and the words the usage text must hold. The tests share no state, so they can run
// in any order.
struct Case {
  std::vector<const char*> args;  // after the program's name
  WindowOptions expected;
  std::string error;  // empty: none
};

// The pointer array lives only for this call, while the strings it points at are the table's
// literals and outlast it. No null pointer closes the array, so parsing has to stop at the count.
ParsedOptions Parse(const std::vector<const char*>& args) {
  std::vector<const char*> argv = {"rovos"};
  argv.insert(argv.end(), args.begin(), args.end());
  return ParseWindowOptions(static_cast<int>(argv.size()), argv.data());
}

// After "--" nothing counts as an option: "--home -- -x" sets home and gives no error, though "-x"
// alone is refused.
TEST(WindowOptions, EachArgumentListGivesItsOptionsOrTheErrorNamingTheBadArgument) {
  // A std::string rather than a literal, because the rows join it with +, which two literals don't
  // allow.
  const std::string hint = "; see rovos --help";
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
      {{"--fulscreen"}, {}, "rovos: unknown option '--fulscreen'" + hint},
      {{"-h"}, {.help = true}, ""},
      {{"-"}, {}, ""},
      {{"--", "--fullscreen"}, {}, ""},
      {{"--home", "--", "-x"}, {.home = true}, ""},
      {{"-x"}, {}, "rovos: unknown option '-x'" + hint},
      {{"--fullscreen=1"}, {}, "rovos: unknown option '--fullscreen=1'" + hint},
      {{"--home=x"}, {}, "rovos: unknown option '--home=x'" + hint},
      {{"--scale"}, {}, "rovos: --scale needs a number" + hint},
      {{"--record"}, {}, "rovos: --record needs a file name" + hint},
      {{"--record="}, {}, "rovos: --record needs a file name" + hint},
      {{"--scale", "0"}, {}, "rovos: --scale takes a whole number from 1 to 16, not '0'" + hint},
      {{"--scale", "17"}, {}, "rovos: --scale takes a whole number from 1 to 16, not '17'" + hint},
      {{"--scale", "-2"}, {}, "rovos: --scale takes a whole number from 1 to 16, not '-2'" + hint},
      {{"--scale=2x"}, {}, "rovos: --scale takes a whole number from 1 to 16, not '2x'" + hint},
      {{"--scale="}, {}, "rovos: --scale takes a whole number from 1 to 16, not ''" + hint},
      {{"--scale", "99999999999"},
       {},
       "rovos: --scale takes a whole number from 1 to 16, not '99999999999'" + hint},
      // The first bad argument is named, whatever comes before or after it.
      {{"--help", "--bogus", "--worse"}, {}, "rovos: unknown option '--bogus'" + hint},
  };
  // Each row is parsed afresh, and the EXPECT checks let the later rows run after one fails.
  for (const Case& c : cases) {
    std::string args;
    for (const char* a : c.args) args += std::string("[") + a + "] ";
    // The trace holds until the end of this pass, so failures in any check below show the argument
    // list.
    SCOPED_TRACE(args);
    const ParsedOptions parsed = Parse(c.args);
    // Compared in each row, so an unexpected error fails a good row just as a missing one fails a
    // bad row.
    EXPECT_EQ(parsed.error, c.error);
    // The options of a refused command line are not part of what is tested.
    if (!c.error.empty()) continue;
    EXPECT_EQ(parsed.options.help, c.expected.help);
    EXPECT_EQ(parsed.options.version, c.expected.version);
    EXPECT_EQ(parsed.options.fullscreen, c.expected.fullscreen);
    EXPECT_EQ(parsed.options.home, c.expected.home);
    EXPECT_EQ(parsed.options.scale, c.expected.scale);
    EXPECT_EQ(parsed.options.record, c.expected.record);
  }
}

// The whole line is compared, its closing newline included, so a change of either the version's
// form or the title shows here.
TEST(WindowOptions, TheVersionIsTheProjectsBesideTheShellsOwnTitle) {
  // ROVOS_VERSION must expand to a string literal, as the three pieces are joined at compile time.
  EXPECT_EQ(VersionText(), "rovos " ROVOS_VERSION " (R.O.V. OS BETA1)\n");
}

TEST(WindowOptions, TheUsageNamesEveryOptionAndTheFilesReadAtStart) {
  const std::string usage = UsageText();
  // "--scale N" and "--record FILE" include their placeholders, so the usage must show that these
  // two take a value.
  for (const char* word : {"--home", "--fullscreen", "--scale N", "--record FILE", "--help",
                           "--version", "config.cfg", "LITT.CHR"})
    EXPECT_NE(usage.find(word), std::string::npos) << word;
}

}  // namespace
