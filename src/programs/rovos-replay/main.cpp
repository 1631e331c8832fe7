// rovos-replay [--gif FILE] [--scale N] [--scratch] SCRIPT
//
// Runs the shell, unchanged, in the current directory (or a scratch copy of
// what the shell reads there) on the scripted host
// under an input script (the language is told in docs/replay-scripts.md).
// The shell's console text goes to stdout and its exit code
// becomes the tool's. Failed expectations are reported on stderr as
// "SCRIPT:LINE: ..." and turn the exit code into kExpectationFailed.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "hosts/scripted/scripted_host.h"
#include "picture_files/file_sink.h"
#include "picture_files/picture_movie.h"
#include "platform/files/run_files.h"
#include "platform/files/system_file.h"
#include "platform/files/system_folders.h"
#include "platform/files/write_all.h"
#include "platform/graphics/display.h"
#include "platform/seam/host.h"
#include "programs/rovos-replay/pictures.h"
#include "programs/rovos-replay/replay_exit.h"
#include "programs/rovos-replay/replay_options.h"
#include "programs/rovos-replay/replay_progress.h"
#include "programs/rovos-replay/scratch_folder.h"
#include "script/script_file.h"
#include "script/shown_name.h"
#include "shell/startup.h"

namespace {

// The shell's exit code for a file it did not find.
constexpr int kFileNotFound = 2;

// The command line, or the end with its answer: --help, --version or a
// usage error.
ReplayOptions ReadOptions(int argc, char** argv) {
  const ParsedReplayOptions parsed = ParseReplayOptions(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s\n", parsed.error.c_str());
    std::exit(kUsageError);
  }
  if (parsed.options.help || parsed.options.version) {
    std::fputs((parsed.options.help ? ReplayUsageText() : ReplayVersionText()).c_str(), stdout);
    std::exit(std::fflush(stdout) == 0 ? 0 : 1);
  }
  return parsed.options;
}

// Everything one run needs; the hooks end the process, so it lives for good.
struct Replay {
  ReplayOptions options;
  // What the run reads and writes, held apart before it begins.
  RunFiles files;
  ScriptFile file;
  // What holds for the whole script; its events come from file as they run.
  Script script;
  ScriptedHost* host = nullptr;
  FileSink gif_file;
  std::optional<PictureMovie> movie;
  bool expectation_failed = false;
  bool write_failed = false;
  bool unsettled = false;
  // The script's end is waited on twice, at its own moment and once the
  // last event is taken; an unsettled end is told once.
  bool end_unsettled_told = false;
  // Run without --scratch where there is no config.cfg, so the shell ends
  // in a run-time error that does not tell a newcomer what is missing.
  bool no_config_here = false;
  // The shell has started. From now on a new file may take the place of one
  // the shell let go of (the old config.cfg, saved anew), so a shot's file is
  // compared with the run's files before, and not again as it runs.
  bool running = false;

  void Report(int line, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%d: %s\n", ShownName(options.script).c_str(), line, message.c_str());
  }

  void Unsettled(int line) {
    unsettled = true;
    const std::string seconds = std::to_string(kSettleMicros / 1'000'000);
    if (line != 0) {
      Report(line,
             "the shell did not settle within " + seconds + " s; looked at the picture as it was");
      return;
    }
    if (end_unsettled_told) return;
    end_unsettled_told = true;
    std::fflush(stdout);
    std::fprintf(stderr, "%s: the shell did not settle within %s s of the script's end\n",
                 ShownName(options.script).c_str(), seconds.c_str());
  }

  void Shot(std::string_view name, const uint8_t* picture) {
    std::string why;
    if (!WritePicture(WhereTheUserAsked(std::string(name)), picture, options.scale, why)) {
      Report(host->line(), "cannot write " + ShownName(name) + ": " + why);
      write_failed = true;
    }
  }

  void HintAtMissingConfig() {
    std::error_code error;
    const std::string folder = Utf8FromPath(std::filesystem::current_path(error));
    std::fflush(stdout);
    std::fprintf(stderr,
                 "rovos-replay: no config.cfg in %s; rovos-replay --scratch runs the script "
                 "anyway, rovos-replay --help tells more\n",
                 ShownName(folder).c_str());
  }

  // The shell has exited with code, or the script has ended with the shell
  // still running (no code).
  [[noreturn]] void Finish(std::optional<int> code) {
    if (movie) {
      // A script's end is its last line's moment, not the polls that came after it.
      // A shell that never showed a picture still leaves a movie: the dark screen.
      const bool ended = movie->End(code ? host->NowMicros() : script.end_micros);
      // A movie that holds no frame leaves no file, and any old one as it was.
      if (movie->frames() > 0) gif_file.PutInPlace();
      if (!gif_file.Close() || !ended) {
        std::fflush(stdout);
        std::fprintf(stderr, "rovos-replay: %s: %s\n", ShownName(options.gif).c_str(),
                     gif_file.error().c_str());
        write_failed = true;
      }
    }
    const bool changed = file.changed_line() != 0;
    if (changed)
      Report(file.changed_line(), "the script changed while it ran; the run ended there");
    if (script.expected_exit) {
      const int expected = *script.expected_exit;
      if (!code) {
        Report(script.expected_exit_line,
               "the script ended with the shell still running, expected exit " +
                   std::to_string(expected));
        expectation_failed = true;
      } else if (*code != expected) {
        Report(script.expected_exit_line,
               "exit code " + std::to_string(*code) + ", expected " + std::to_string(expected));
        expectation_failed = true;
      }
    }
    if (no_config_here && code == kFileNotFound && script.expected_exit != kFileNotFound)
      HintAtMissingConfig();
    std::fflush(stdout);
    std::fflush(stderr);
    LeaveScratchFolder();
    // Straight out: the shell's frames are still below us.
    if (changed) std::_Exit(kCannotStart);
    if (expectation_failed) std::_Exit(kExpectationFailed);
    if (unsettled) std::_Exit(kDidNotSettle);
    if (write_failed) std::_Exit(kCannotWrite);
    std::_Exit(code.value_or(0));
  }
};

void WriteConsole(std::string_view text) {
  // The shell's console does not fail for a closed stdout.
  (void)WriteAll(STDOUT_FILENO, text);
}

}  // namespace

int main(int argc, char** argv) {
  TakeMissingStandardDescriptors();
  static Replay replay;
  replay.options = ReadOptions(argc, argv);
  const std::string& path = replay.options.script;

  const std::string shown = ShownName(path);
  // No output over a file the run needs, or over another output.
  replay.files.TakeShellFiles();
  replay.files.TakeScript(path.c_str());
  if (!replay.options.gif.empty())
    if (const std::string problem = replay.files.TakeOutput(replay.options.gif.c_str(), "a movie");
        !problem.empty()) {
      std::fprintf(stderr, "rovos-replay: %s: %s\n", ShownName(replay.options.gif).c_str(),
                   problem.c_str());
      return kCannotStart;
    }
  // The tool's own rules, beyond the language: held before the shell starts,
  // and again as each line runs, but for the files compared, once, before.
  const ScriptFile::Rule rule = [shots = std::size_t{0}](const ScriptEvent& event) mutable {
    if (std::holds_alternative<CallProbe>(event.action))
      return std::string("probe belongs to the test suite; rovos-replay has none");
    const SaveShot* shot = std::get_if<SaveShot>(&event.action);
    if (shot == nullptr) return std::string();
    if (++shots > kMostShots)
      return "more than " + std::to_string(kMostShots) + " shots in one run";
    if (std::string problem = ShotNameProblem(shot->name); !problem.empty()) return problem;
    if (replay.running) return std::string();
    const std::string problem =
        replay.files.Problem(WhereTheUserAsked(shot->name).c_str(), "a picture");
    return problem.empty() ? problem : ShownName(shot->name) + ": " + problem;
  };
  ScriptReadError read_error;
  if (!replay.file.Open(path.c_str(), read_error, rule)) {
    if (read_error.problem.empty())
      std::fprintf(stderr, "rovos-replay: cannot read %s: %s\n", shown.c_str(),
                   std::strerror(errno));
    else if (read_error.line == 0)
      std::fprintf(stderr, "%s: %s\n", shown.c_str(), read_error.problem.c_str());
    else
      std::fprintf(stderr, "%s:%d: %s\n", shown.c_str(), read_error.line,
                   read_error.problem.c_str());
    return kCannotStart;
  }
  replay.script = replay.file.whole();
  // A last look at the script's end, so that a trailing wait still passes
  // (it shows as the last frame's length in a GIF).
  replay.file.Append({replay.script.end_micros, 0, CallProbe{}});

  if (!replay.options.gif.empty()) {
    replay.movie.emplace();
    if (!replay.gif_file.OpenBeside(replay.options.gif) ||
        !replay.movie->Begin(replay.gif_file, replay.options.scale)) {
      std::fprintf(stderr, "rovos-replay: %s: %s\n", ShownName(replay.options.gif).c_str(),
                   replay.gif_file.error().c_str());
      return kCannotStart;
    }
  }

  // The GIF's name is opened above, in the user's folder; the pictures'
  // names are resolved there too.
  EndCleanlyOnSignals();
  if (replay.options.scratch) {
    std::string problem;
    if (!EnterScratchFolder(replay.script.config, problem)) {
      std::fprintf(stderr, "rovos-replay: %s\n", problem.c_str());
      return kCannotStart;
    }
  } else {
    // One the shell refuses to read, it tells of itself.
    ConfigText here;
    std::string refused;
    const bool read = CurrentConfig(here, refused);
    // A script that asks for none means to meet the run-time error.
    const bool none_asked = replay.script.config && !*replay.script.config;
    replay.no_config_here = read && !here && !none_asked;
    // Where there is none, the hint at the end tells instead.
    if (read && replay.script.config && *replay.script.config != here && !replay.no_config_here)
      std::fprintf(stderr,
                   "%s:%d: config.cfg here is not the one the script starts with; "
                   "--scratch runs it with that one\n",
                   shown.c_str(), replay.script.config_line);
  }

  ScriptedHostHooks hooks;
  hooks.console = WriteConsole;
  hooks.shot = [](std::string_view name, const uint8_t* picture, const uint8_t*) {
    replay.Shot(name, picture);
  };
  if (replay.movie)
    hooks.present = [](const uint8_t* picture, uint64_t micros) {
      replay.movie->Show(picture, micros);
      if (replay.movie->frames() == 1) replay.gif_file.PutInPlace();
      NoteReplayProgress(micros, replay.script.end_micros);
    };
  hooks.failure = [](int line, const std::string& message) {
    replay.Report(line, message);
    replay.expectation_failed = true;
  };
  hooks.probe = [](std::string_view) {};
  hooks.exit = [](int code) { replay.Finish(code); };
  hooks.script_ended = [] { replay.Finish(std::nullopt); };
  hooks.unsettled = [](int line) { replay.Unsettled(line); };

  static ScriptedHost host(replay.file, hooks);
  replay.host = &host;
  UseHost(host);
  replay.running = true;
  ShellMain();
}
