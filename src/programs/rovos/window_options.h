// The window program's command line, read before the shell starts. Any
// word that is not an option is ignored, as the shell always did.
#pragma once

#include <string>

#include "programs/command_line.h"

inline constexpr int kLargestScale = 16;

// Every option rovos takes, for the parser and for what tells them.
inline constexpr OptionSpec kWindowOptions[] = {
    {"help", ""},          {"version", ""},           {"home", ""},  {"fullscreen", ""},
    {"scale", "a number"}, {"record", "a file name"}, {"force", ""},
};

struct WindowOptions {
  bool help = false;
  bool version = false;
  bool fullscreen = false;
  bool home = false;
  int scale = 0;       // the window's first whole factor; 0: the largest that fits
  std::string record;  // the replay script the session is written to; empty: none
  bool force = false;  // --record may write over an existing file
};

using ParsedOptions = ParsedCommandLine<WindowOptions>;

ParsedOptions ParseWindowOptions(int argc, const char* const* argv);

// What --help and --version print.
std::string UsageText();
std::string VersionText();
