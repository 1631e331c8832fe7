/*
 * Sorts the arguments from argv[1] on, in one pass, into options checked against the caller's
 * table and plain words. The first bad argument ends the pass with error set, so options and words
 * then hold only what came before it.
 */
#include "programs/command_line.h"

#include <algorithm>

namespace {

const OptionSpec* Find(std::span<const OptionSpec> known, std::string_view name) {
  const auto it =
      std::find_if(known.begin(), known.end(), [&](const OptionSpec& o) { return o.name == name; });
  return it != known.end() ? &*it : nullptr;
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv, std::span<const OptionSpec> known) {
  CommandLine line;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      line.words.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // Without an '=', find gives npos and the huge count is cut at the end of arg, so --scale=2
    // and --scale both give scale.
    const std::string_view name = arg == "-h" ? "help" : arg.substr(2, arg.find('=') - 2);
    const OptionSpec* spec = arg.starts_with("--") || arg == "-h" ? Find(known, name) : nullptr;
    const bool joined = arg.find('=') != std::string_view::npos;
    if (spec == nullptr || (joined && spec->value_name.empty())) {
      line.error = "unknown option '" + std::string(arg) + "'";
      return line;
    }
    if (spec->value_name.empty()) {
      // The name is a view from the caller's table, whose strings must outlive the result.
      line.options.push_back({spec->name, ""});
    } else if (joined) {
      line.options.push_back({spec->name, std::string(arg.substr(arg.find('=') + 1))});
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it looks like: --gif --scale gives gif the value
      // "--scale".
      line.options.push_back({spec->name, argv[++i]});
    } else {
      line.error = std::string(arg) + " needs " + std::string(spec->value_name);
      return line;
    }
  }
  return line;
}

std::string UsageError(std::string_view program, std::string_view problem) {
  return std::string(program) + ": " + std::string(problem) + "; see " + std::string(program) +
         " --help";
}
