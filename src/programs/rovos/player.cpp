// rovos --play on Linux. The shell cannot start twice in one process, and a
// seek back needs a fresh one, so the shell runs in a child: before the
// window opens, a first child (the zygote) is forked, which holds no
// display; each start, at the beginning or at the time sought, is a fresh
// fork of it, run unpaced to its time and then paced (played_host.h). The
// window stays with the first process: it owns the keys, the title and the
// screen, shows the pictures the child puts in memory shared by all three,
// and tells the child what the viewer asks over a socket. The played disk
// is a scratch folder made from the script's config line, so a colour the
// script or the viewer chooses never reaches the user's config.cfg.
#include "programs/rovos/player.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "hosts/played/played_host.h"
#include "hosts/window/window_captures.h"
#include "platform/files/system_file.h"
#include "platform/files/system_folders.h"
#include "platform/files/write_all.h"
#include "platform/graphics/display.h"
#include "platform/seam/host.h"
#include "platform/seam/program_end.h"
#include "programs/rovos-replay/replay_exit.h"
#include "programs/rovos-replay/scratch_folder.h"
#include "script/recorder.h"
#include "script/script_file.h"
#include "script/shown_name.h"
#include "shell/startup.h"

namespace {

constexpr int kMostRects = kMaxChangedRects + 1;
constexpr uint64_t kStepMicros = 5'000'000, kSmallStepMicros = 100'000;
// How long the window waits for the viewer before it looks at the child again.
constexpr uint64_t kPlayingLookMicros = 10'000, kStillLookMicros = 40'000;
// The cyan desktop, for a script that names no config.
constexpr char kDefaultConfig[] = "3\r\n";

// The window to the zygote: a fresh child for this start; or the child is
// live now, so it is never killed but left to end of itself.
struct ToZygote {
  enum class Kind : uint8_t { kStart, kLive } kind = Kind::kStart;
  uint32_t generation = 0;
  PlaySettings settings;
};

// The window to the child, which drops a command of another generation.
struct ToChild {
  uint32_t generation = 0;
  PlayCommand command;
};

struct FromChild {
  enum class Kind : uint8_t { kShow, kAt, kEnded, kWarp, kExit } kind = Kind::kAt;
  uint32_t generation = 0;
  uint64_t micros = 0;
  bool has_code = false;
  int code = 0;
  int x = 0, y = 0;
  int count = 0;
  ChangedRect rects[kMostRects] = {};
  PointerImage pointer = {};
};

// The picture the child shows and the window reads, shared by every process.
uint8_t* shared_picture = nullptr;

uint64_t MonotonicMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1'000'000 + uint64_t(now.tv_nsec) / 1000;
}

// The tool's own rule on a played script, as rovos-replay's without the shots' files.
std::string PlayRule(const ScriptEvent& event) {
  if (std::holds_alternative<CallProbe>(event.action))
    return "probe belongs to the test suite; rovos --play has none";
  return {};
}

// Opens and checks the script; false, told on stderr in one line naming it
// as given.
bool OpenScript(const std::string& path, const std::string& given, ScriptFile& file) {
  const std::string shown = ShownName(given);
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    std::fprintf(stderr,
                 "rovos: %s: --play needs a file it can read again, not a pipe or a device\n",
                 shown.c_str());
    return false;
  }
  ScriptReadError error;
  if (file.Open(path.c_str(), error, PlayRule)) return true;
  if (error.problem.empty())
    std::fprintf(stderr, "rovos: cannot read %s: %s\n", shown.c_str(), std::strerror(errno));
  else if (error.line == 0)
    std::fprintf(stderr, "%s: %s\n", shown.c_str(), error.problem.c_str());
  else
    std::fprintf(stderr, "%s:%d: %s\n", shown.c_str(), error.line, error.problem.c_str());
  return false;
}

// The child's side of the link: the socket to the window and the shared picture.
class ChildLink final : public PlayLink {
 public:
  ChildLink(int fd, uint32_t generation, std::string record, bool force)
      : fd_(fd), generation_(generation), record_(std::move(record)), force_(force) {}

  uint64_t RealMicros() override { return MonotonicMicros(); }

  std::optional<PlayCommand> Wait(uint64_t until) override {
    for (;;) {
      const uint64_t now = MonotonicMicros();
      timespec timeout{};
      if (until > now && until != UINT64_MAX) {
        const uint64_t left = until - now;
        timeout = {time_t(left / 1'000'000), long(left % 1'000'000) * 1000};
      }
      pollfd look{fd_, POLLIN, 0};
      const int ready = ppoll(&look, 1, until == UINT64_MAX ? nullptr : &timeout, nullptr);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return std::nullopt;
      ToChild message;
      const ssize_t got = recv(fd_, &message, sizeof message, 0);
      if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) WindowGone();
      if (got == sizeof message && message.generation == generation_) return message.command;
      if (until <= now) return std::nullopt;
    }
  }

  void Show(const uint8_t* picture, std::span<const ChangedRect> changed,
            const PointerImage& pointer, uint64_t micros) override {
    FromChild message;
    message.kind = FromChild::Kind::kShow;
    message.micros = micros;
    message.pointer = pointer;
    if (changed.size() > std::size(message.rects)) {
      message.rects[0] = {0, 0, kScreenWidth, kScreenHeight};
      message.count = 1;
    } else {
      for (const ChangedRect& r : changed) message.rects[message.count++] = r;
    }
    for (int i = 0; i < message.count; ++i) {
      const ChangedRect& r = message.rects[i];
      for (int y = r.y; y < r.y + r.height; ++y)
        std::memcpy(shared_picture + std::size_t(y) * kScreenWidth + r.x,
                    picture + std::size_t(y) * kScreenWidth + r.x, std::size_t(r.width));
    }
    Send(message);
  }

  void At(uint64_t micros) override {
    FromChild message;
    message.kind = FromChild::Kind::kAt;
    message.micros = micros;
    Send(message);
  }

  void Ended(std::optional<int> code) override {
    FromChild message;
    message.kind = FromChild::Kind::kEnded;
    message.has_code = code.has_value();
    message.code = code.value_or(0);
    Send(message);
  }

  void Warp(int x, int y) override {
    FromChild message;
    message.kind = FromChild::Kind::kWarp;
    message.x = x;
    message.y = y;
    Send(message);
  }

  // What a played shell says is the script's; once taken over, the viewer's.
  void Console(std::string_view text) override {
    if (live_) (void)WriteAll(STDOUT_FILENO, text);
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
      std::fprintf(stderr, "rovos: cannot record to %s: %s\n", ShownName(record_).c_str(),
                   problem.c_str());
    RecordPoll(x, y, held);
  }

  [[noreturn]] void Exit(int code) override {
    FromChild message;
    message.kind = FromChild::Kind::kExit;
    message.code = code;
    Send(message);
    _exit(code);
  }

 private:
  void Send(FromChild& message) {
    message.generation = generation_;
    while (send(fd_, &message, sizeof message, MSG_NOSIGNAL) < 0)
      if (errno != EINTR) WindowGone();
  }

  // The window has ended: a session taken over ends as stopped from outside.
  [[noreturn]] static void WindowGone() {
    FinishProgram(std::nullopt);
    _exit(0);
  }

  int fd_;
  uint32_t generation_;
  std::string record_;
  bool force_;
  bool live_ = false;
};

struct ChildStart {
  std::string script, given, record;
  bool force = false;
  uint64_t end_micros = 0;
  int play_fd = -1;
};

// A fresh shell plays the script from its start at settings.
[[noreturn]] void RunChild(const ChildStart& start, uint32_t generation,
                           const PlaySettings& settings) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  static ScriptFile file;
  if (!OpenScript(start.script, start.given, file)) _exit(kCannotStart);
  file.Append({start.end_micros, 0, CallProbe{}});
  static ChildLink link(start.play_fd, generation, start.record, start.force);
  static PlayedHost host(file, link, settings);
  UseHost(host);
  ShellMain();
  _exit(0);
}

// The played disk as the script begins it, for each fresh shell.
void PutConfigInPlace(const ConfigText& config) {
  std::remove("config.cfg");
  if (!config) return;
  const int fd = OpenSystemDescriptor("config.cfg", SystemOpen::kCreateNew);
  if (fd < 0) return;
  (void)WriteAll(fd, *config);
  close(fd);
}

// The zygote: a fresh child at each start, the last one ended first.
[[noreturn]] void RunZygote(int control_fd, const ChildStart& start, const ConfigText& config) {
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGTERM, SIG_IGN);
  pid_t child = -1;
  bool live = false;
  for (;;) {
    ToZygote message;
    const ssize_t got = recv(control_fd, &message, sizeof message, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got == sizeof message && message.kind == ToZygote::Kind::kLive) {
      live = true;
      continue;
    }
    // Ended, or gone: a live shell ends of itself, as the window has gone.
    if (child > 0 && !live) kill(child, SIGKILL);
    if (child > 0) waitpid(child, nullptr, 0);
    child = -1;
    // The played disk goes with the window, however the window ended.
    if (got != sizeof message) {
      LeaveScratchFolder();
      _exit(0);
    }
    PutConfigInPlace(config);
    child = fork();
    if (child == 0) {
      close(control_fd);
      RunChild(start, message.generation, message.settings);
    }
  }
}

std::string ClockText(uint64_t micros) {
  const uint64_t tenths = micros / 100'000;
  const uint64_t seconds = tenths / 10;
  char text[32];
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu.%llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60),
                  static_cast<unsigned long long>(tenths % 10));
  else
    std::snprintf(text, sizeof text, "%llu:%02llu.%llu",
                  static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60),
                  static_cast<unsigned long long>(tenths % 10));
  return text;
}

std::string SpeedText(double speed) {
  char text[16];
  std::snprintf(text, sizeof text, "%gx", speed);
  return text;
}

// The window's side: what the viewer asks, and what the child shows.
class Player final : public WindowInput {
 public:
  Player(int control_fd, int play_fd, const Script& script, const WindowOptions& options)
      : control_fd_(control_fd),
        play_fd_(play_fd),
        length_(script.end_micros),
        marks_(script.marks),
        loop_(options.loop),
        recording_(!options.record.empty()) {
    speed_ = options.speed;
  }

  void Start(uint64_t at, bool paused) {
    ToZygote message;
    message.generation = ++generation_;
    message.settings = {std::min(at, length_), speed_, paused};
    shown_ = message.settings.start_micros;
    paused_ = paused;
    ended_ = false;
    seeking_ = true;
    seek_to_ = shown_;
    (void)send(control_fd_, &message, sizeof message, MSG_NOSIGNAL);
  }

  // A seek on: the same shell runs there, as fast as it can.
  void SeekOn(uint64_t to) {
    to = std::min(to, length_);
    if (ended_ || to <= shown_) return;
    shown_ = seek_to_ = to;
    seeking_ = true;
    Tell({.kind = PlayCommand::Kind::kSeek, .micros = to});
  }

  void Moved(int x, int y) override {
    x_ = x;
    y_ = y;
    over_ = true;
    if (live_) Tell({.kind = PlayCommand::Kind::kMoved, .x = x, .y = y});
  }

  void Buttons(uint8_t held) override {
    if (live_) Tell({.kind = PlayCommand::Kind::kButtons, .held = held});
  }

  bool Playing() const override { return !live_; }

  bool Key(PlayerKey key) override {
    if (key == PlayerKey::kMark) {
      if (live_) Tell({.kind = PlayCommand::Kind::kMark});
      return live_ && recording_;
    }
    if (live_) return false;
    switch (key) {
      case PlayerKey::kMark:
        break;
      case PlayerKey::kPause:
        if (ended_) {
          Start(0, false);
          return true;
        }
        paused_ = !paused_;
        Tell({.kind = paused_ ? PlayCommand::Kind::kPause : PlayCommand::Kind::kResume});
        break;
      case PlayerKey::kBack:
        Start(shown_ > kStepMicros ? shown_ - kStepMicros : 0, paused_);
        return true;
      case PlayerKey::kBackStep:
        Start(shown_ > kSmallStepMicros ? shown_ - kSmallStepMicros : 0, paused_);
        return true;
      case PlayerKey::kForward:
        SeekOn(shown_ + kStepMicros);
        return true;
      case PlayerKey::kForwardStep:
        SeekOn(shown_ + kSmallStepMicros);
        return true;
      case PlayerKey::kFaster:
      case PlayerKey::kSlower:
        speed_ = SteppedPlaySpeed(speed_, key == PlayerKey::kFaster ? 1 : -1);
        Tell({.kind = PlayCommand::Kind::kSpeed, .speed = speed_});
        break;
      case PlayerKey::kTakeOver: {
        live_ = true;
        ToZygote live;
        live.kind = ToZygote::Kind::kLive;
        (void)send(control_fd_, &live, sizeof live, MSG_NOSIGNAL);
        Tell({.kind = PlayCommand::Kind::kTakeOver, .over = over_, .x = x_, .y = y_});
        break;
      }
    }
    return true;
  }

  // Takes what the child has sent; the window shows its pictures.
  void Look(Host& window) {
    FromChild message;
    for (;;) {
      const ssize_t got = recv(play_fd_, &message, sizeof message, MSG_DONTWAIT);
      if (got != sizeof message) break;
      if (message.generation != generation_) continue;
      switch (message.kind) {
        case FromChild::Kind::kShow:
          window.Present(shared_picture,
                         std::span<const ChangedRect>(message.rects, std::size_t(message.count)),
                         message.pointer);
          // What the shell showed before a seek on is not the seek's.
          if (live_ || (seeking_ && message.micros < seek_to_)) break;
          shown_ = message.micros;
          seeking_ = false;
          break;
        case FromChild::Kind::kAt:
          if (!seeking_) shown_ = message.micros;
          break;
        case FromChild::Kind::kEnded:
          if (loop_ && !live_) {
            Start(0, false);
          } else {
            ended_ = true;
            seeking_ = false;
            shown_ = std::min(std::max(shown_, message.micros), length_);
          }
          break;
        case FromChild::Kind::kWarp:
          window.WarpPointer(message.x, message.y);
          break;
        case FromChild::Kind::kExit:
          window.Exit(message.code);
      }
    }
  }

  bool still() const { return !seeking_ && (live_ || paused_ || ended_); }

  std::string Title() const {
    if (live_) return kWindowTitle;
    std::string title = std::string(kWindowTitle) + kTitleSeparator + ClockText(shown_) + " / " +
                        ClockText(length_) + kTitleSeparator + SpeedText(speed_);
    // The last mark passed names the part playing.
    for (auto mark = marks_.rbegin(); mark != marks_.rend(); ++mark)
      if (mark->at_micros <= shown_) {
        if (!mark->text.empty()) title += kTitleSeparator + ShownName(mark->text);
        break;
      }
    if (seeking_) return title + kTitleSeparator + "seeking";
    if (ended_) return title + kTitleSeparator + "ended";
    if (paused_) return title + kTitleSeparator + "paused";
    return title;
  }

 private:
  void Tell(const PlayCommand& command) {
    const ToChild message{generation_, command};
    (void)send(play_fd_, &message, sizeof message, MSG_NOSIGNAL | MSG_DONTWAIT);
  }

  int control_fd_, play_fd_;
  uint64_t length_;
  std::vector<ScriptMark> marks_;
  bool loop_;
  bool recording_;
  uint32_t generation_ = 0;
  uint64_t shown_ = 0;
  double speed_ = 1;
  bool paused_ = false, ended_ = false, live_ = false;
  // Until the shell shows the picture of the moment sought.
  bool seeking_ = false;
  uint64_t seek_to_ = 0;
  bool over_ = false;
  int x_ = 0, y_ = 0;
};

// The window ends: the zygote, told by its socket, ends the shell if it is
// not live (a live one sees the window gone and finishes its recording) and
// removes the played disk; the window waits for that.
int zygote_control = -1, window_play = -1;
pid_t zygote = -1;
void EndZygote(std::optional<int>) {
  close(zygote_control);
  close(window_play);
  if (zygote > 0) waitpid(zygote, nullptr, 0);
  zygote = -1;
}

}  // namespace

int PlayInWindow(const WindowOptions& options, const std::string& script, WindowSettings settings,
                 const std::string& record) {
  ScriptFile checked;
  if (!OpenScript(script, options.play, checked)) return kCannotStart;
  const Script& whole = checked.whole();
  ChildStart start;
  std::error_code error;
  start.script = script;
  start.given = options.play;
  start.record = record;
  start.force = options.force;
  start.end_micros = whole.end_micros;
  if (!record.empty()) {
    std::string problem = RecordingPathProblem(record.c_str());
    if (problem.empty() && !options.force && std::filesystem::exists(PathFromUtf8(record), error))
      problem = "the file exists; --force writes over it";
    if (!problem.empty()) {
      std::fprintf(stderr, "rovos: cannot record to %s: %s\n", ShownName(options.record).c_str(),
                   problem.c_str());
      return kUsageError;
    }
  }
  // Ctrl+F5 saves where the viewer is, not on the played disk.
  if (settings.pictures_folder.empty())
    settings.pictures_folder = Utf8FromPath(std::filesystem::current_path(error));
  const ConfigText config = whole.config ? *whole.config : ConfigText(kDefaultConfig);
  std::string problem;
  if (!EnterScratchFolder(config, problem)) {
    std::fprintf(stderr, "rovos: %s\n", problem.c_str());
    return kCannotStart;
  }

  void* shared = mmap(nullptr, std::size_t(kScreenWidth) * kScreenHeight, PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  int control[2], play[2];
  if (shared == MAP_FAILED || socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, control) != 0 ||
      socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, play) != 0) {
    std::fprintf(stderr, "rovos: cannot start the player: %s\n", std::strerror(errno));
    LeaveScratchFolder();
    return kCannotStart;
  }
  shared_picture = static_cast<uint8_t*>(shared);
  std::fflush(nullptr);
  start.play_fd = play[1];
  zygote = fork();
  if (zygote < 0) {
    std::fprintf(stderr, "rovos: cannot start the player: %s\n", std::strerror(errno));
    LeaveScratchFolder();
    return kCannotStart;
  }
  if (zygote == 0) {
    close(control[0]);
    close(play[0]);
    RunZygote(control[1], start, config);
  }
  close(control[1]);
  close(play[1]);
  zygote_control = control[0];
  window_play = play[0];
  AtProgramEnd(EndZygote);

  static Player player(control[0], play[0], whole, options);
  settings.input = &player;
  ConfigureWindowHost(settings);
  Host& window = WindowHost();
  UseHost(window);
  if (!window.OpenDisplay()) {
    FinishProgram(std::nullopt);
    return 1;
  }
  player.Start(options.start_micros, false);
  for (;;) {
    player.Look(window);
    ShowWindowTitle(player.Title().c_str());
    window.WaitForInput(window.NowMicros() +
                        (player.still() ? kStillLookMicros : kPlayingLookMicros));
  }
}
