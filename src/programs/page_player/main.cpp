// The entry point of a recording played in the browser page: the shell under
// the replay script that the player's worker put at /script.txt, in /disk, a
// folder of its own made from the script's config line. Its arguments are
// the script's name, as the page shows it, and the player's idle limit in
// seconds (0: none), whose moments of events it then reads first.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hosts/page/played_page_host.h"
#include "platform/seam/host.h"
#include "script/script_file.h"
#include "shell/startup.h"

namespace {

constexpr char kScriptPath[] = "/script.txt";
// A script that names no config.cfg starts with the cyan desktop.
constexpr char kFirstConfig[] = "3\r\n";

// The same rule as rovos-replay's: shots and expectations are passed over.
std::string Rule(const ScriptEvent& event) {
  if (std::holds_alternative<CallProbe>(event.action))
    return "probe belongs to the test suite; rovos-replay has none";
  return {};
}

std::string ReadFault(const std::string& name, const ScriptReadError& error) {
  if (error.problem.empty()) return name + ": cannot be read";
  if (error.line == 0) return name + ": " + error.problem;
  return name + ":" + std::to_string(error.line) + ": " + error.problem;
}

bool WriteConfig(const std::optional<std::optional<std::string>>& config) {
  if (config && !*config) return true;
  const std::string text = config ? **config : kFirstConfig;
  std::FILE* file = std::fopen("config.cfg", "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

// The moments of the script's events, in seconds, each once.
std::vector<double> Moments() {
  std::vector<double> moments;
  ScriptFile again;
  ScriptReadError error;
  if (!again.Open(kScriptPath, error, Rule)) return moments;
  for (const ScriptEvent* event = again.Peek(); event != nullptr; event = again.Peek()) {
    const double at = double(event->at_micros) / 1e6;
    if (moments.empty() || moments.back() != at) moments.push_back(at);
    again.Pop();
  }
  return moments;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string name = argc > 1 ? argv[1] : "script";
  const double idle = argc > 2 ? std::atof(argv[2]) : 0;
  static ScriptFile file;
  ScriptReadError error;
  if (!file.Open(kScriptPath, error, Rule)) {
    TellScriptFault(ReadFault(name, error));
    return 1;
  }
  const Script& whole = file.whole();
  if (!WriteConfig(whole.config)) {
    TellScriptFault(name + ": config.cfg cannot be written");
    return 1;
  }
  const std::vector<double> moments = idle > 0 ? Moments() : std::vector<double>();
  TellScriptRead(double(whole.end_micros) / 1e6, moments);
  // A last look at the script's end, so that a trailing wait is played too.
  file.Append({whole.end_micros, 0, CallProbe{}});
  UseHost(PlayedPageHost(file));
  ShellMain();
}
