// The shell's side of rovos --play: the script played by the played host in a
// process of its own, linked to the window by the system's messages. The
// played disk is a scratch folder made from the script's config line, so a
// colour the script or the viewer chooses never reaches the user's config.cfg.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "platform/files/system_file.h"
#include "platform/files/system_folders.h"
#include "platform/files/write_all.h"
#include "platform/seam/host.h"
#include "platform/seam/program_end.h"
#include "programs/rovos-replay/replay_exit.h"
#include "programs/rovos/player_link.h"
#include "script/recorder.h"
#include "script/shown_name.h"
#include "shell/startup.h"

namespace {

// The tool's own rule on a played script, as rovos-replay's without the shots' files.
std::string PlayRule(const ScriptEvent& event) {
  if (std::holds_alternative<CallProbe>(event.action))
    return "probe belongs to the test suite; rovos --play has none";
  return {};
}

// The shell's side of the link: the messages to the window and the shared picture.
class ShellLink final : public PlayLink {
 public:
  ShellLink(uint32_t generation, const ShellStart& start)
      : generation_(generation),
        record_(start.record),
        given_(start.record_given),
        force_(start.force) {}

  uint64_t RealMicros() override { return MonotonicMicros(); }

  std::optional<PlayCommand> Wait(uint64_t until) override {
    for (;;) {
      ToShell message;
      switch (HearWindow(until, message)) {
        case Heard::kNothing:
          return std::nullopt;
        case Heard::kWindowGone:
          WindowGone();
        case Heard::kMessage:
          if (message.generation == generation_) return message.command;
          if (until <= MonotonicMicros()) return std::nullopt;
      }
    }
  }

  void Show(const uint8_t* picture, std::span<const ChangedRect> changed,
            const PointerImage& pointer, uint64_t micros) override {
    FromShell message;
    message.kind = FromShell::Kind::kShow;
    message.micros = micros;
    message.pointer = pointer;
    if (changed.size() > std::size(message.rects)) {
      message.rects[0] = {0, 0, kScreenWidth, kScreenHeight};
      message.count = 1;
    } else {
      for (const ChangedRect& r : changed) message.rects[message.count++] = r;
    }
    uint8_t* shared = ShellPicture();
    for (int i = 0; i < message.count; ++i) {
      const ChangedRect& r = message.rects[i];
      for (int y = r.y; y < r.y + r.height; ++y)
        std::memcpy(shared + std::size_t(y) * kScreenWidth + r.x,
                    picture + std::size_t(y) * kScreenWidth + r.x, std::size_t(r.width));
    }
    Send(message);
  }

  void At(uint64_t micros) override {
    FromShell message;
    message.kind = FromShell::Kind::kAt;
    message.micros = micros;
    Send(message);
  }

  void Ended(std::optional<int> code) override {
    FromShell message;
    message.kind = FromShell::Kind::kEnded;
    message.has_code = code.has_value();
    message.code = code.value_or(0);
    Send(message);
  }

  void Warp(int x, int y) override {
    FromShell message;
    message.kind = FromShell::Kind::kWarp;
    message.x = x;
    message.y = y;
    Send(message);
  }

  // What a played shell says is the script's; once taken over, the viewer's.
  void Console(std::string_view text) override {
    if (live_) WriteShellText(text);
  }

  void TakingOver(int x, int y, uint8_t held) override {
    live_ = true;
    if (record_.empty()) return;
    // The recording begins with the take-over: the script's pointer and the
    // buttons it holds, then their release as the shell reads it.
    std::string problem = RecordingPathProblem(record_.c_str());
    if (problem.empty() && !StartRecording(record_.c_str(), force_))
      problem = errno == EEXIST ? "the file exists; --force writes over it" : std::strerror(errno);
    if (!problem.empty())
      std::fprintf(stderr, "rovos: cannot record to %s: %s\n", ShownName(given_).c_str(),
                   problem.c_str());
    RecordPoll(x, y, held);
  }

  [[noreturn]] void Exit(int code) override {
    FromShell message;
    message.kind = FromShell::Kind::kExit;
    message.code = code;
    Send(message);
    std::_Exit(code);
  }

 private:
  void Send(FromShell& message) const {
    message.generation = generation_;
    if (!TellWindow(message)) WindowGone();
  }

  // The window has ended: a session taken over ends as stopped from outside.
  [[noreturn]] static void WindowGone() {
    FinishProgram(std::nullopt);
    LeaveWithTheWindow();
    std::_Exit(0);
  }

  uint32_t generation_;
  std::string record_, given_;
  bool force_;
  bool live_ = false;
};

// Whether each fresh shell reads the script as the check did: a file on a
// disk. A device by a name the system gives it in any folder (NUL on
// Windows) shows only once it is open.
bool ReadableAgain(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(PathFromUtf8(path), error);
  if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return false;
  const int fd = OpenSystemDescriptor(path.c_str(), SystemOpen::kReadWithoutWaiting);
  if (fd < 0) return true;  // the script's own open tells why
  struct stat info {};
  const bool regular = fstat(fd, &info) != 0 || S_ISREG(info.st_mode);
  close(fd);
  return regular;
}

}  // namespace

bool OpenPlayedScript(const std::string& path, const std::string& given, ScriptFile& file) {
  const std::string shown = ShownName(given);
  if (!ReadableAgain(path)) {
    std::fprintf(stderr,
                 "rovos: %s: --play needs a file it can read again, not a pipe or a device\n",
                 shown.c_str());
    return false;
  }
  ScriptReadError problem;
  if (file.Open(path.c_str(), problem, PlayRule)) return true;
  if (problem.problem.empty())
    std::fprintf(stderr, "rovos: cannot read %s: %s\n", shown.c_str(), std::strerror(errno));
  else if (problem.line == 0)
    std::fprintf(stderr, "%s: %s\n", shown.c_str(), problem.problem.c_str());
  else
    std::fprintf(stderr, "%s:%d: %s\n", shown.c_str(), problem.line, problem.problem.c_str());
  return false;
}

void PutConfigInPlace(const ConfigText& config) {
  std::remove("config.cfg");
  if (!config) return;
  const int fd = OpenSystemDescriptor("config.cfg", SystemOpen::kCreateNew);
  if (fd < 0) return;
  (void)WriteAll(fd, *config);
  close(fd);
}

void RunShell(const ShellStart& start, uint32_t generation, const PlaySettings& settings) {
  static ScriptFile file;
  if (!OpenPlayedScript(start.script, start.given, file)) std::_Exit(kCannotStart);
  file.Append({start.end_micros, 0, CallProbe{}});
  static ShellLink link(generation, start);
  static PlayedHost host(file, link, settings);
  UseHost(host);
  ShellMain();
  std::_Exit(0);
}
