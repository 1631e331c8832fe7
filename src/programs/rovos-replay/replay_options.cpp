/*
 * Turns the command line into ReplayOptions or an error text, and holds the texts for help and
 * version. ReadCommandLine sorts the arguments by the kReplayOptions table; ParseReplayOptions
 * then checks the values and that there is one script. The first problem ends the parse, so error
 * has to be looked at before options.
 */
#include "programs/rovos-replay/replay_options.h"

#include <charconv>
#include <string_view>

namespace {

constexpr char kProgram[] = "rovos-replay";
constexpr int kLargestScale = 16;

}  // namespace

ParsedReplayOptions ParseReplayOptions(int argc, const char* const* argv) {
  ParsedReplayOptions parsed;
  const CommandLine line = ReadCommandLine(argc, argv, kReplayOptions);
  ReplayOptions& o = parsed.options;
  // Returns a copy of parsed, so options taken before the problem stay in the result beside the
  // error.
  const auto refuse = [&](const std::string& problem) {
    parsed.error = UsageError(kProgram, problem);
    return parsed;
  };
  if (!line.error.empty()) return refuse(line.error);
  for (const OptionGiven& given : line.options) {
    const std::string_view name = given.name;
    const std::string& value = given.value;
    if (name == "help") {
      o.help = true;
    } else if (name == "version") {
      o.version = true;
    } else if (name == "scratch") {
      o.scratch = true;
    } else if (name == "gif") {
      if (value.empty()) return refuse("--gif needs a file name");
      o.gif = value;
    } else if (name == "scale") {
      // from_chars stops at the first character that is no digit, so end must be the value's end:
      // 4x stops at the x and is refused, as are an empty value, 0 and 17.
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), o.scale);
      if (error != std::errc() || end != value.data() + value.size() || o.scale < 1 ||
          o.scale > kLargestScale)
        return refuse("--scale takes a whole number from 1 to " + std::to_string(kLargestScale) +
                      ", not '" + value + "'");
    }
  }
  // Comes before the script is asked for, so --help alone is no error; a bad option beside it has
  // already been refused above.
  if (o.help || o.version) return parsed;
  if (line.words.empty()) return refuse("no script given");
  if (line.words.size() > 1) return refuse("one script only");
  o.script = line.words.front();
  return parsed;
}

// The range 1 to 16 and the exit codes are typed out here: a change to kLargestScale or
// replay_exit.h needs one here too.
std::string ReplayUsageText() {
  return "Usage: rovos-replay [--gif FILE] [--scale N] [--scratch] [--] SCRIPT\n"
         "Runs R.O.V. OS in the current directory under the input script SCRIPT.\n"
         "  --gif FILE   record the whole run as an animated GIF\n"
         "  --scale N    enlarge PNG and GIF output N times (1 to 16)\n"
         "  --scratch    run in a temporary copy of config.cfg and LITT.CHR (the installed\n"
         "               font and a config.cfg of 3 where this folder has none), with the\n"
         "               script's config statement applied; pictures still come here\n"
         "  -h, --help   show this and end\n"
         "  --version    show the version and end\n"
         "Options take their value as --scale=N too, before or after SCRIPT; -- ends them.\n"
         "\n"
         "Exit codes: the shell's own, or 120 when an expectation failed, 121 for a\n"
         "script that cannot be read, has a bad line or changed while it ran, a --gif\n"
         "FILE that cannot be made, or an output over a file the run reads or writes,\n"
         "122 when a picture or movie cannot be written, 124 when the shell did not\n"
         "settle, 64 for a bad option.\n";
}

std::string ReplayVersionText() {
  return "rovos-replay " ROVOS_VERSION "\n";
}
