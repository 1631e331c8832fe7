// rovos --play, the window's side (player_link.h): what the viewer asks,
// and the pictures of the shell that plays.
#include "programs/rovos/player.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "hosts/window/window_captures.h"
#include "platform/files/system_folders.h"
#include "platform/seam/host.h"
#include "platform/seam/program_end.h"
#include "programs/rovos-replay/replay_exit.h"
#include "programs/rovos-replay/scratch_folder.h"
#include "programs/rovos/player_link.h"
#include "script/recorder.h"
#include "script/script_file.h"
#include "script/shown_name.h"

namespace {

// Steps in recording time: five seconds, and a tenth of a second, which is the smallest change
// ClockText shows.
constexpr uint64_t kStepMicros = 5'000'000, kSmallStepMicros = 100'000;
// How long the window waits for the viewer before it looks at the shell again.
constexpr uint64_t kPlayingLookMicros = 10'000, kStillLookMicros = 40'000;
// The cyan desktop, for a script that names no config.
constexpr char kDefaultConfig[] = "3\r\n";

// Cuts to tenths rather than rounding, and shows hours only from 3600 seconds on: 65'000'000 gives
// "1:05.0", and 3'725'450'000 gives 37254 tenths, 3725 seconds and so "1:02:05.4".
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
  Player(const Script& script, const WindowOptions& options)
      : length_(script.end_micros),
        marks_(script.marks),
        loop_(options.loop),
        recording_(!options.record.empty()) {
    speed_ = options.speed;
  }

  // The way to every fresh shell: the first, a step back, a loop and a replay after the end. Speed
  // and pause travel in the settings, as the new process knows nothing of the last one. The title
  // shows the target at once, and seeking_ holds until a picture of that moment comes.
  void Start(uint64_t at, bool paused) {
    const PlaySettings settings = {std::min(at, length_), speed_, paused};
    shown_ = settings.start_micros;
    paused_ = paused;
    ended_ = false;
    seeking_ = true;
    seek_to_ = shown_;
    // Raised before the shell starts, so commands from here on carry the new number and Look drops
    // what the last shell left unread. The first shell is generation 1.
    StartShell(++generation_, settings);
  }

  // A seek on: the same shell runs there, as fast as it can.
  void SeekOn(uint64_t to) {
    // Only forward, since a running shell cannot go back. shown_ takes the target at once, so
    // quick presses add up: from 10 s, two long steps ask for 15 s, then 20 s. Past the end, the
    // target is length_.
    to = std::min(to, length_);
    if (ended_ || to <= shown_) return;
    shown_ = seek_to_ = to;
    seeking_ = true;
    Tell({.kind = PlayCommand::Kind::kSeek, .micros = to});
  }

  // The position is kept while the script plays too, because the take-over has to tell the shell
  // where the viewer's pointer is.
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

  // While the script plays, every key but the mark returns true. After a take-over only the mark
  // can, and only when a recording was asked for, though the shell is told of it either way.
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
        // The shell has nothing left to resume, so pause after the end plays again from 0.
        if (ended_) {
          Start(0, false);
          return true;
        }
        paused_ = !paused_;
        Tell({.kind = paused_ ? PlayCommand::Kind::kPause : PlayCommand::Kind::kResume});
        break;
      case PlayerKey::kBack:
        // The times are unsigned, so the comparison keeps the subtraction from wrapping: 3 s goes
        // to 0, 12 s to 7 s. A paused session stays paused in the fresh shell.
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
        // Set for good. Key and the loop in Look both test live_ before they call Start, which
        // keeps StartShell from being called after ShellGoesLive.
        live_ = true;
        ShellGoesLive();
        Tell({.kind = PlayCommand::Kind::kTakeOver, .over = over_, .x = x_, .y = y_});
        break;
      }
    }
    return true;
  }

  // Takes what the child has sent; the window shows its pictures.
  void Look(Host& window) {
    FromShell message;
    while (HearShell(message)) {
      // An ended shell's messages can still be waiting; its old times and its end must not count
      // for the new one.
      if (message.generation != generation_) continue;
      switch (message.kind) {
        case FromShell::Kind::kShow:
          // Presented even during a seek; only the clock is held back. In a seek to 15 s, a
          // picture of 12 s appears but the title stays at 15 s, and one of 15.02 s moves the
          // clock and ends the seek.
          window.Present(ShownPicture(),
                         std::span<const ChangedRect>(message.rects, std::size_t(message.count)),
                         message.pointer);
          // What the shell showed before a seek on is not the seek's.
          if (live_ || (seeking_ && message.micros < seek_to_)) break;
          shown_ = message.micros;
          seeking_ = false;
          break;
        case FromShell::Kind::kAt:
          // A time without a picture moves the clock but does not end a seek.
          if (!seeking_) shown_ = message.micros;
          break;
        case FromShell::Kind::kEnded:
          if (loop_ && !live_) {
            Start(0, false);
          } else {
            // Played to its end: the title says the whole length, as
            // the page's timeline does.
            ended_ = true;
            // A seek close to the end may get no picture at or after its target, so the end has to
            // finish it too.
            seeking_ = false;
            shown_ = length_;
          }
          break;
        case FromShell::Kind::kWarp:
          window.WarpPointer(message.x, message.y);
          break;
        case FromShell::Kind::kExit:
          // As a shell's own end does: what is open finishes (the shell
          // has ended, the played disk goes), then the window ends.
          FinishProgram(message.code);
          window.Exit(message.code);
      }
    }
  }

  // Picks the wait between looks: 40 ms when the picture is not expected to run on, 10 ms while
  // playing or seeking.
  bool still() const { return !seeking_ && (live_ || paused_ || ended_); }

  // The plain window title once taken over. Before that at most one state is named, with seeking
  // ahead of ended and ended ahead of paused.
  std::string Title() const {
    if (live_) return kWindowTitle;
    std::string title = std::string(kWindowTitle) + kTitleSeparator + ClockText(shown_) + " / " +
                        ClockText(length_) + kTitleSeparator + SpeedText(speed_);
    // The last mark passed names the part playing.
    for (auto mark = marks_.rbegin(); mark != marks_.rend(); ++mark)
      if (mark->at_micros <= shown_) {
        // The search stops at the last mark passed even when it has no text, so an unnamed mark
        // ends the name of the part before it.
        if (!mark->text.empty()) title += kTitleSeparator + ShownName(mark->text);
        break;
      }
    if (seeking_) return title + kTitleSeparator + "seeking";
    if (ended_) return title + kTitleSeparator + "ended";
    if (paused_) return title + kTitleSeparator + "paused";
    return title;
  }

 private:
  // Addressed to the latest shell; one of another generation drops it.
  void Tell(const PlayCommand& command) { TellShell({generation_, command}); }

  uint64_t length_;
  std::vector<ScriptMark> marks_;
  bool loop_;
  // Whether a recording was asked for, not whether one is running.
  bool recording_;
  uint32_t generation_ = 0;
  // The time in the title, which steps count from; during a seek, the target.
  uint64_t shown_ = 0;
  double speed_ = 1;
  bool paused_ = false, ended_ = false, live_ = false;
  // Until the shell shows the picture of the moment sought.
  bool seeking_ = false;
  uint64_t seek_to_ = 0;
  bool over_ = false;
  int x_ = 0, y_ = 0;
};

}  // namespace

// Returns only on failure: once the loop below runs, the program ends through window.Exit in Look.
// What can be refused is checked first, while stderr is enough and there is no scratch folder to
// remove.
int PlayInWindow(const WindowOptions& options, const std::string& script, WindowSettings settings,
                 const std::string& record) {
  ScriptFile checked;
  // Read here for the check, the length, the marks and the config; each shell opens the script
  // again for itself.
  if (!OpenPlayedScript(script, options.play, checked)) return kCannotStart;
  const Script& whole = checked.whole();
  ShellStart start;
  std::error_code error;
  start.script = script;
  start.given = options.play;
  start.record = record;
  start.record_given = options.record;
  start.force = options.force;
  start.end_micros = whole.end_micros;
  if (!record.empty()) {
    // The recording starts only at the take-over, in the shell, which checks again. Asking now
    // spares the viewer learning of a bad path after watching; nothing is created here.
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
  // Two levels: a script that says nothing of a config gets the default, while one whose config is
  // itself empty gets a disk without config.cfg (PutConfigInPlace).
  const ConfigText config = whole.config ? *whole.config : ConfigText(kDefaultConfig);
  std::string problem;
  if (!EnterScratchFolder(config, problem)) {
    std::fprintf(stderr, "rovos: %s\n", problem.c_str());
    return kCannotStart;
  }
  if (!OpenShells(start, config)) {
    // CloseShells is not registered yet, so the scratch folder is removed by hand.
    LeaveScratchFolder();
    return kCannotStart;
  }
  AtProgramEnd(CloseShells);

  // Static because the window host is handed its address and the program ends without returning
  // from here.
  static Player player(whole, options);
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
    // Messages are taken before the title is made, so the title matches the picture just
    // presented.
    player.Look(window);
    ShowWindowTitle(player.Title().c_str());
    window.WaitForInput(window.NowMicros() +
                        (player.still() ? kStillLookMicros : kPlayingLookMicros));
  }
}
