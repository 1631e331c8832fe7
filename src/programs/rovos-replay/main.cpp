// rovos-replay [--gif FILE] [--scale N] [--scratch] SCRIPT
//
// Runs the shell, unchanged, in the current directory (or a scratch copy of
// what the shell reads there) on the scripted host
// under an input script (the format is described in platform/script.h and in
// the README). The shell's console text goes to stdout and its exit code
// becomes the tool's. Failed expectations are reported on stderr as
// "SCRIPT:LINE: ..." and turn the exit code into kExpectationFailed.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "platform/graphics/display.h"
#include "platform/picture_files/frame_timeline.h"
#include "platform/picture_files/gif_writer.h"
#include "platform/picture_files/png_writer.h"
#include "platform/seam/host.h"
#include "programs/rovos-replay/replay_options.h"
#include "programs/rovos-replay/scratch_folder.h"
#include "script/script.h"
#include "shell/startup.h"

namespace {

// Exit codes of the tool itself, apart from the shell's own.
constexpr int kExpectationFailed = 120;
constexpr int kCannotStart = 121;
constexpr int kCannotWrite = 122;
// As timeout(1) ends: the shell did not settle in time at least once.
constexpr int kDidNotSettle = 124;
constexpr int kUsageError = 64;  // EX_USAGE, as rovos's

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
  Script script;
  ScriptedHost* host = nullptr;
  GifWriter gif;
  std::optional<FrameTimeline> timeline;
  std::size_t shots_taken = 0;
  bool expectation_failed = false;
  bool write_failed = false;
  bool unsettled = false;

  void Report(int line, const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%d: %s\n", options.script.c_str(), line, message.c_str());
  }

  int LineOfShot(std::size_t index) const {
    for (const ScriptEvent& event : script.events)
      if (event.kind == ScriptEvent::Kind::kShot && index-- == 0) return event.line;
    return 0;
  }

  void Unsettled(int line) {
    unsettled = true;
    const std::string seconds = std::to_string(kSettleMicros / 1'000'000);
    if (line != 0) {
      Report(line,
             "the shell did not settle within " + seconds + " s; looked at the picture as it was");
      return;
    }
    std::fflush(stdout);
    std::fprintf(stderr, "%s: the shell did not settle within %s s of the script's end\n",
                 options.script.c_str(), seconds.c_str());
  }

  void Shot(std::string_view name, const uint8_t* picture) {
    const int line = LineOfShot(shots_taken++);
    if (!WriteIndexedPng(WhereTheUserAsked(std::string(name)), picture, kScreenWidth, kScreenHeight,
                         options.scale)) {
      Report(line, "cannot write " + std::string(name));
      write_failed = true;
    }
  }

  // The shell has exited with code, or the script has ended with the shell
  // still running (no code).
  [[noreturn]] void Finish(std::optional<int> code) {
    if (timeline) {
      // A script's end is its last line's moment, not the polls that came after it.
      timeline->End(code ? host->NowMicros() : script.end_micros);
      // A shell that never showed a picture still leaves a movie: the dark screen.
      if (gif.frames() == 0) {
        const std::vector<uint8_t> dark(kScreenWidth * kScreenHeight, 0);
        gif.AddFrame(dark.data(), 100);
      }
      if (!gif.Close()) {
        std::fflush(stdout);
        std::fprintf(stderr, "rovos-replay: %s: %s\n", options.gif.c_str(), gif.error().c_str());
        write_failed = true;
      }
    }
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
    std::fflush(stdout);
    std::fflush(stderr);
    LeaveScratchFolder();
    // Straight out: the shell's frames are still below us.
    if (expectation_failed) std::_Exit(kExpectationFailed);
    if (unsettled) std::_Exit(kDidNotSettle);
    if (write_failed) std::_Exit(kCannotWrite);
    std::_Exit(code.value_or(0));
  }
};

void WriteConsole(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
    if (n <= 0) return;  // the shell's console does not fail for a closed stdout
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

int main(int argc, char** argv) {
  static Replay replay;
  replay.options = ReadOptions(argc, argv);
  const std::string& path = replay.options.script;

  std::string text;
  ScriptReadError read_error;
  if (!ReadScriptFile(path.c_str(), text, read_error)) {
    if (read_error.problem.empty())
      std::fprintf(stderr, "rovos-replay: cannot read %s\n", path.c_str());
    else if (read_error.line == 0)
      std::fprintf(stderr, "%s: %s\n", path.c_str(), read_error.problem.c_str());
    else
      std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), read_error.line,
                   read_error.problem.c_str());
    return kCannotStart;
  }
  ScriptError error;
  if (!ParseScript(text, replay.script, error)) {
    std::fprintf(stderr, "%s:%d: expected %s\n", path.c_str(), error.line, error.expected.c_str());
    return kCannotStart;
  }
  for (const ScriptEvent& event : replay.script.events) {
    if (event.kind != ScriptEvent::Kind::kProbe) continue;
    std::fprintf(stderr, "%s:%d: probe belongs to the test suite; rovos-replay has none\n",
                 path.c_str(), event.line);
    return kCannotStart;
  }
  // A last look at the script's end, so that a trailing wait still passes
  // (it shows as the last frame's length in a GIF).
  replay.script.events.push_back(
      {ScriptEvent::Kind::kProbe, replay.script.end_micros, 0, 0, 0, 0, std::string()});

  if (!replay.options.gif.empty()) {
    if (!replay.gif.Open(replay.options.gif, kScreenWidth, kScreenHeight, replay.options.scale)) {
      std::fprintf(stderr, "rovos-replay: %s: %s\n", replay.options.gif.c_str(),
                   replay.gif.error().c_str());
      return kCannotStart;
    }
    replay.timeline.emplace([](const FrameTimeline::Picture& picture, int hundredths) {
      replay.gif.AddFrame(picture.data(), hundredths);
    });
  }

  // The GIF's name is opened above, in the user's folder; the pictures'
  // names are resolved there too.
  if (replay.options.scratch) {
    std::string problem;
    if (!EnterScratchFolder(replay.script.config, problem)) {
      std::fprintf(stderr, "rovos-replay: %s\n", problem.c_str());
      return kCannotStart;
    }
  } else if (replay.script.config && *replay.script.config != CurrentConfig()) {
    std::fprintf(stderr,
                 "%s:%d: config.cfg here is not the one the script starts with; "
                 "--scratch runs it with that one\n",
                 path.c_str(), replay.script.config_line);
  }

  ScriptedHostHooks hooks;
  hooks.console = WriteConsole;
  hooks.shot = [](std::string_view name, const uint8_t* picture, const uint8_t*) {
    replay.Shot(name, picture);
  };
  if (replay.timeline)
    hooks.present = [](const uint8_t* picture, uint64_t micros) {
      replay.timeline->Show(picture, kScreenWidth * kScreenHeight, micros);
    };
  hooks.failure = [](int line, const std::string& message) {
    replay.Report(line, message);
    replay.expectation_failed = true;
  };
  hooks.probe = [](std::string_view) {};
  hooks.exit = [](int code) { replay.Finish(code); };
  hooks.script_ended = [] { replay.Finish(std::nullopt); };
  hooks.unsettled = [](int line) { replay.Unsettled(line); };

  static ScriptedHost host(replay.script.events, hooks);
  replay.host = &host;
  UseHost(host);
  ShellMain();
}
