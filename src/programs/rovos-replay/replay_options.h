// rovos-replay's command line: exactly one script and the options that shape
// its output, in the grammar rovos has too.
#pragma once

#include <string>

#include "programs/command_line.h"

// Every option rovos-replay takes, for the parser and for what tells them.
inline constexpr OptionSpec kReplayOptions[] = {
    {"help", ""}, {"version", ""}, {"gif", "a file name"}, {"scale", "a number"}, {"scratch", ""},
};

struct ReplayOptions {
  bool help = false;
  bool version = false;
  std::string script;
  std::string gif;
  int scale = 1;
  bool scratch = false;
};

using ParsedReplayOptions = ParsedCommandLine<ReplayOptions>;

ParsedReplayOptions ParseReplayOptions(int argc, const char* const* argv);

// What --help and --version print.
std::string ReplayUsageText();
std::string ReplayVersionText();
