// The window program's command line, read before the shell starts. Any
// word that is not an option is ignored, as the shell always did.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "programs/command_line.h"

inline constexpr int kLargestScale = 16;

// Every option rovos takes, for the parser and for what tells them.
inline constexpr OptionSpec kWindowOptions[] = {
    {"help", ""},          {"version", ""},           {"home", ""},  {"fullscreen", ""},
    {"scale", "a number"}, {"record", "a file name"}, {"force", ""}, {"play", "a file name"},
    {"start", "a time"},   {"speed", "a number"},     {"loop", ""},
};

struct WindowOptions {
  bool help = false;
  bool version = false;
  bool fullscreen = false;
  bool home = false;
  int scale = 0;              // the window's first whole factor; 0: the largest that fits
  std::string record;         // the replay script the session is written to; empty: none
  bool force = false;         // --record may write over an existing file
  std::string play;           // the recording played in the window; empty: a session of one's own
  uint64_t start_micros = 0;  // where the playing begins
  double speed = 1;
  bool loop = false;
};

// "90", "1:30" or "1:30.5" as microseconds; false when it is none.
bool ParsePlayTime(std::string_view text, uint64_t& micros);

using ParsedOptions = ParsedCommandLine<WindowOptions>;

ParsedOptions ParseWindowOptions(int argc, const char* const* argv);

// What --help and --version print.
std::string UsageText();
std::string VersionText();
