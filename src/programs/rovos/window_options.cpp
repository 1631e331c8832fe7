#include "programs/rovos/window_options.h"

#include <string_view>

#include "programs/rovos/home_folder.h"

namespace {

constexpr char kProgram[] = "rovos";

// A whole number from 1 to kLargestScale, or 0.
int ParseScale(std::string_view text) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != text.npos)
    return 0;
  const int value = std::stoi(std::string(text));
  return value <= kLargestScale ? value : 0;
}

}  // namespace

ParsedOptions ParseWindowOptions(int argc, const char* const* argv) {
  ParsedOptions parsed;
  const CommandLine line = ReadCommandLine(argc, argv, kWindowOptions);
  if (!line.error.empty()) {
    parsed.error = UsageError(kProgram, line.error);
    return parsed;
  }
  WindowOptions& o = parsed.options;
  for (const OptionGiven& given : line.options) {
    const std::string_view name = given.name;
    if (name == "help") {
      o.help = true;
    } else if (name == "version") {
      o.version = true;
    } else if (name == "fullscreen") {
      o.fullscreen = true;
    } else if (name == "home") {
      o.home = true;
    } else if (name == "force") {
      o.force = true;
    } else if (name == "record") {
      o.record = given.value;
      if (o.record.empty()) {
        parsed.error = UsageError(kProgram, "--record needs a file name");
        return parsed;
      }
    } else if (name == "scale") {
      o.scale = ParseScale(given.value);
      if (o.scale == 0) {
        parsed.error =
            UsageError(kProgram, "--scale takes a whole number from 1 to " +
                                     std::to_string(kLargestScale) + ", not '" + given.value + "'");
        return parsed;
      }
    }
  }
  return parsed;
}

std::string UsageText() {
  return "Usage: rovos [--home] [--fullscreen] [--scale N] [--record FILE [--force]] [--]\n"
         "             [WORD...]\n"
         "R.O.V. OS BETA1, the mouse-driven desktop of 640x480 in 16 colours, in a window.\n"
         "\n"
         "  --home        run in your own folder, " +
         std::string(kHomeFoldersHelp) +
         "  --fullscreen  start on the whole screen (Alt+Enter switches back and forth)\n"
         "  --scale N     start with the window N times the picture, 1 to " +
         std::to_string(kLargestScale) +
         "\n"
         "  --record FILE write the session to FILE as a script for rovos-replay; a new\n"
         "                file, or with --force one that exists (never config.cfg)\n"
         "  --force       let --record write over a file that exists\n"
         "  -h, --help    show this and end\n"
         "  --version     show the version and end\n"
         "\n"
         "Options take their value as --scale=N too; -- ends the options, and words\n"
         "that are no options are ignored.\n"
         "\n"
         "Without --home rovos runs in the current folder, which must hold:\n"
         "  config.cfg    the desktop colour, a number from 0 to 15 on one line\n"
         "  LITT.CHR      the small font (without it every text is in the 8x8 font)\n"
         "Ctrl+F5 saves the picture as rovos-0001.png, or the first number not taken;\n"
         "Ctrl+Shift+F5 starts and stops a movie of the window, rovos-0002.gif.\n"
         "\n"
         "Exit codes: 0 after shutting down from the start menu, 1 without a display\n"
         "or when its connection is lost, 2 without config.cfg, 106 when config.cfg\n"
         "holds no number, 64 for a bad option or a --record FILE that cannot be made.\n";
}

std::string VersionText() {
  return "rovos " ROVOS_VERSION " (R.O.V. OS BETA1)\n";
}
