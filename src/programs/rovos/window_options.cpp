/*
 * Turns the command line into a checked WindowOptions, or into one usage error, and supplies the
 * texts for help and version. ReadCommandLine splits the words by the table kWindowOptions; the
 * loop here then gives each value its meaning, and rules that join several options are checked
 * once the loop is done. The first problem ends the parse with error set, while options may
 * already be partly filled, so error has to be looked at before options.
 */
#include "programs/rovos/window_options.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "programs/rovos/home_folder.h"

namespace {

constexpr char kProgram[] = "rovos";

// A whole number from 1 to kLargestScale, or 0.
int ParseScale(std::string_view text) {
  // Two digits at most, so std::stoi can neither throw nor overflow; "08" gives 8, "016" is
  // refused for its length. A kLargestScale above 99 would need this length raised too.
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != text.npos)
    return 0;
  const int value = std::stoi(std::string(text));
  return value <= kLargestScale ? value : 0;
}

// A number of seconds as the user writes it: digits, and a fraction.
bool Seconds(std::string_view text, double& seconds) {
  // Letting only digits and points through keeps out what from_chars would accept, such as "-1",
  // "1e3", "inf" and "nan".
  if (text.empty() || text.find_first_not_of("0123456789.") != text.npos) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The whole text must be used up: "1.2.3" stops at its second point and is refused.
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(seconds);
}

}  // namespace

// Without a colon the text is all seconds, so "90" is a minute and a half; with one, "1:30.5"
// gives (1 * 60 + 30.5) * 1e6 = 90500000. On false, micros keeps its old value.
bool ParsePlayTime(std::string_view text, uint64_t& micros) {
  double minutes = 0, seconds = 0;
  const std::size_t colon = text.find(':');
  if (colon != text.npos) {
    const std::string_view whole = text.substr(0, colon), rest = text.substr(colon + 1);
    // Minutes are whole but may pass 59; the seconds need two digits before any point and stay
    // below 60, so "1:05" is taken, "1:5" and "1:60" are not. A second colon fails in Seconds.
    if (whole.find('.') != whole.npos || !Seconds(whole, minutes) || rest.size() < 2 ||
        rest[0] == '.' || rest[1] == '.' || !Seconds(rest, seconds) || seconds >= 60)
      return false;
  } else if (!Seconds(text, seconds)) {
    return false;
  }
  // Ten years at most, as a script may last.
  const double total = (minutes * 60 + seconds) * 1e6;
  // Checked before the rounding, so that std::llround gets a value that fits its result.
  if (total > 3653.0 * 86400 * 1e6) return false;
  micros = static_cast<uint64_t>(std::llround(total));
  return true;
}

ParsedOptions ParseWindowOptions(int argc, const char* const* argv) {
  ParsedOptions parsed;
  const CommandLine line = ReadCommandLine(argc, argv, kWindowOptions);
  if (!line.error.empty()) {
    parsed.error = UsageError(kProgram, line.error);
    return parsed;
  }
  WindowOptions& o = parsed.options;
  // Names are matched one by one with no final else: an option added to kWindowOptions without a
  // branch here would be accepted and do nothing.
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
      // An empty name would read as no recording at all, since empty is how WindowOptions says
      // none.
      if (o.record.empty()) {
        parsed.error = UsageError(kProgram, "--record needs a file name");
        return parsed;
      }
    } else if (name == "loop") {
      o.loop = true;
    } else if (name == "play") {
      o.play = given.value;
      if (o.play.empty()) {
        parsed.error = UsageError(kProgram, "--play needs a file name");
        return parsed;
      }
    } else if (name == "start") {
      if (!ParsePlayTime(given.value, o.start_micros)) {
        parsed.error = UsageError(
            kProgram, "--start takes seconds or minutes:seconds, not '" + given.value + "'");
        return parsed;
      }
    } else if (name == "speed") {
      double speed = 0;
      if (!Seconds(given.value, speed) || speed < 0.25 || speed > 8) {
        parsed.error = UsageError(
            kProgram, "--speed takes a number from 0.25 to 8, not '" + given.value + "'");
        return parsed;
      }
      o.speed = speed;
    } else if (name == "scale") {
      o.scale = ParseScale(given.value);
      // Zero is both ParseScale's refusal and the default for the largest fit, so a typed 0 is an
      // error.
      if (o.scale == 0) {
        parsed.error =
            UsageError(kProgram, "--scale takes a whole number from 1 to " +
                                     std::to_string(kLargestScale) + ", not '" + given.value + "'");
        return parsed;
      }
    }
  }
  // Tested after the loop, so --play may stand before or after these. Values are compared with
  // their defaults, so --speed 1 without --play passes.
  const bool playing_options = o.start_micros != 0 || o.speed != 1 || o.loop;
  if (o.play.empty() && playing_options) {
    parsed.error = UsageError(kProgram, "--start, --speed and --loop belong to --play");
    return parsed;
  }
  return parsed;
}

// The scale's limit comes from kLargestScale, but the speed's range is typed out and must be kept
// equal to the check in ParseWindowOptions. kHomeFoldersHelp has to end its own line, as the
// --fullscreen line follows it directly.
std::string UsageText() {
  return "Usage: rovos [--home] [--fullscreen] [--scale N] [--record FILE [--force]]\n"
         "             [--play SCRIPT [--start T] [--speed N] [--loop]] [--] [WORD...]\n"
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
         "  --play SCRIPT play a recording (a script for rovos-replay) on a disk of its\n"
         "                own: space pauses, Left and Right go 5 s back and on (with\n"
         "                Shift 0.1 s), + and - change the speed, T takes over\n"
         "  --start T     begin playing at T, in seconds or minutes:seconds\n"
         "  --speed N     play N times as fast, 0.25 to 8\n"
         "  --loop        play again from the start at the end\n"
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
         "Ctrl+Shift+F5 starts and stops a movie of the window, rovos-0002.gif;\n"
         "Ctrl+F6 marks the moment in the recording of --record.\n"
         "\n"
         "Exit codes: 0 after shutting down from the start menu, 1 without a display\n"
         "or when its connection is lost, 2 without config.cfg, 106 when config.cfg\n"
         "holds no number, 64 for a bad option or a --record FILE that cannot be made,\n"
         "121 for a --play SCRIPT that cannot be played.\n";
}

std::string VersionText() {
  // ROVOS_VERSION must be a string literal, as it is joined to its neighbours at compile time.
  return "rovos " ROVOS_VERSION " (R.O.V. OS BETA1)\n";
}
