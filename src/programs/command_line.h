// The one grammar of the programs' command lines: -h or --help, --version,
// --name for a switch, --name=value or --name value for an option that takes
// a value, and -- ending the options. Any other argument that starts with a
// dash is a usage error; the rest (and "-" alone) are words.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

struct OptionSpec {
  std::string_view name;        // without its dashes
  std::string_view value_name;  // "a file name"; empty for a switch
};

struct OptionGiven {
  std::string_view name;
  std::string value;
};

struct CommandLine {
  std::vector<OptionGiven> options;  // in the order given; -h as "help"
  std::vector<std::string> words;
  std::string error;  // the first bad argument, "unknown option '-x'"; empty when none
};

CommandLine ReadCommandLine(int argc, const char* const* argv, std::span<const OptionSpec> known);

// A program's options as read from its command line, or the usage error.
template <typename Options>
struct ParsedCommandLine {
  Options options;
  std::string error;  // one line naming the bad argument; empty when all were good
};

// "program: problem; see program --help", the one line of a usage error.
std::string UsageError(std::string_view program, std::string_view problem);
