// The program's entry point: the window's own options, then the shell in a
// window of the host.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "hosts/window/window_host.h"
#include "platform/files/checked_open.h"
#include "platform/files/system_file.h"
#include "platform/files/system_folders.h"
#include "platform/seam/host.h"
#include "programs/rovos/home_folder.h"
#include "programs/rovos/player.h"
#include "programs/rovos/window_options.h"
#include "script/recorder.h"
#include "script/shown_name.h"
#include "shell/startup.h"

namespace {

constexpr int kUsageError = 64;        // EX_USAGE: never a run-time error's code
constexpr int kCannotMakeFolder = 73;  // EX_CANTCREAT
constexpr int kFileNotFound = 2;

// Started from a terminal in the wrong folder, the run-time error alone
// does not tell a newcomer what is missing.
void HintAtMissingConfig(int code) {
  if (code != kFileNotFound) return;
  std::error_code error;
  const std::string folder = Utf8FromPath(std::filesystem::current_path(error));
  std::fprintf(stderr,
               "rovos: no config.cfg in %s; rovos --home runs in a folder of your own, "
               "rovos --help tells more\n",
               folder.c_str());
}

// Runs the shell in the user's own folder from here on; false, told on
// stderr, when that folder cannot be had.
bool MoveIntoHomeFolder(WindowSettings& settings) {
  const HomePaths paths = ResolveHomePaths([](const char* name) { return std::getenv(name); });
  if (paths.folder.empty()) {
    std::fprintf(stderr, "rovos: HOME is not set, so --home has no folder\n");
    return false;
  }
  const std::string font = InstalledFont(ProgramPath());
  if (font.empty())
    std::fprintf(stderr, "rovos: no LITT.CHR installed beside rovos; texts come in the 8x8 font\n");
  if (const std::string failure = PrepareHomeFolder(paths.folder, font); !failure.empty()) {
    std::fprintf(stderr, "rovos: %s\n", failure.c_str());
    return false;
  }
  std::error_code error;
  std::filesystem::current_path(PathFromUtf8(paths.folder), error);
  if (error) {
    std::fprintf(stderr, "rovos: %s: %s\n", paths.folder.c_str(), error.message().c_str());
    return false;
  }
  settings.pictures_folder = paths.pictures;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TakeMissingStandardDescriptors();
  RunPlayedShellIfAsked(argc, argv);
  const ParsedOptions parsed = ParseWindowOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    return kUsageError;
  }
  const WindowOptions& options = parsed.options;
  if (options.help || options.version) {
    std::fputs((options.help ? UsageText() : VersionText()).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  WindowSettings settings;
  settings.fullscreen = options.fullscreen;
  settings.scale = options.scale;
  settings.before_exit_without_window = HintAtMissingConfig;
  // The recording and the script played are named from where rovos was
  // started, even with --home, and a played session runs elsewhere.
  std::string record = options.record;
  std::string play = options.play;
  std::error_code error;
  if (options.home || !play.empty())
    for (std::string* name : {&record, &play}) {
      if (name->empty()) continue;
      const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(*name), error);
      if (!error) *name = Utf8FromPath(absolute);
    }
  if (options.home && !MoveIntoHomeFolder(settings)) return kCannotMakeFolder;
  if (!play.empty()) return PlayInWindow(options, play, settings, record);
  ConfigureWindowHost(settings);
  UseHost(WindowHost());
  if (!record.empty()) {
    std::string problem = RecordingPathProblem(record.c_str());
    if (problem.empty() && !StartRecording(record.c_str(), options.force))
      problem = errno == EEXIST ? "the file exists; --force writes over it" : OpenProblem(errno);
    if (!problem.empty()) {
      std::fprintf(stderr, "rovos: cannot record to %s: %s\n", ShownName(options.record).c_str(),
                   problem.c_str());
      return kUsageError;
    }
  }
  ShellMain();
}
