// What this host does of docs/hosts.md's checklist:
// - the Host of host.h, made by whoever plays (rovos --play's child, the
//   page's player) with a PlayLink of its own; no free function;
// - its ends go to the link: the script's end, and the shell's, as Ended,
//   after which it waits on the link; a live shell's end as Exit;
// - signals are its caller's;
// - an idle or sleeping shell waits in the link's Wait, until its moment
//   of the paced clock or a command.
#include "hosts/played/played_host.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <variant>

#include "platform/mouse_driver/mouse_driver.h"
#include "platform/seam/host_clock.h"
#include "script/recorder.h"

namespace {

constexpr uint64_t kForever = std::numeric_limits<uint64_t>::max();
// Busy polls may run this far ahead of the paced clock before they wait:
// nothing is shown meanwhile, and a wait a poll would cost far more.
constexpr uint64_t kAheadMicros = 5000;
// The clock is read once in so many polls, and the link looked at no more
// often than this.
constexpr int kPollsPerLook = 64;
constexpr uint64_t kLinkLookMicros = 1000;
// How often the played time is told while nothing is shown.
constexpr uint64_t kTellMicros = 250'000;
// A live shell's frames, as a window's.
constexpr uint64_t kLiveFrameMicros = 1'000'000 / 60;

constexpr ChangedRect kWhole{0, 0, kScreenWidth, kScreenHeight};

}  // namespace

void PlayedHost::Seen::Pop() {
  if (const ScriptEvent* event = source_.Peek()) {
    if (const auto* move = std::get_if<MovePointer>(&event->action)) {
      x = move->x;
      y = move->y;
    } else if (const auto* press = std::get_if<PressButton>(&event->action)) {
      held |= press->button;
    } else if (const auto* release = std::get_if<ReleaseButton>(&event->action)) {
      held &= static_cast<uint8_t>(~release->button);
    }
  }
  source_.Pop();
}

PlayedHost::PlayedHost(ScriptEvents& events, PlayLink& link, const PlaySettings& settings)
    : seen_(events), link_(link), settings_(settings), model_(seen_, [this] {
        ScriptedHostHooks hooks;
        hooks.console = [this](std::string_view text) { link_.Console(text); };
        hooks.exit = [this](int code) { EndOfScript(code); };
        hooks.script_ended = [this] { EndOfScript(std::nullopt); };
        return hooks;
      }()) {}

bool PlayedHost::OpenDisplay() {
  return model_.OpenDisplay();
}

void PlayedHost::CloseDisplay() {}

void PlayedHost::WarpPointer(int x, int y) {
  // While the script plays, its pointer is the shell's and the viewer's stays theirs.
  if (live_) link_.Warp(x, y);
}

uint64_t PlayedHost::FrameIntervalMicros() {
  return live_ ? kLiveFrameMicros : model_.FrameIntervalMicros();
}

uint64_t PlayedHost::LiveRealAt(uint64_t micros) const {
  if (micros <= live_virtual_) return live_real_;
  const uint64_t after = micros - live_virtual_;
  return after >= kForever - live_real_ ? kForever : live_real_ + after;
}

uint64_t PlayedHost::LiveNow() {
  return live_virtual_ + (link_.RealMicros() - live_real_);
}

uint64_t PlayedHost::NowMicros() {
  return live_ ? LiveNow() : model_.NowMicros();
}

HostClock PlayedHost::LocalClock() {
  if (!live_) return model_.LocalClock();
  // The script's time of day at the take-over, running on in real time; the
  // seconds count the local calendar, read as if in UTC.
  using namespace std::chrono;
  const HostClock& c = live_clock_;
  const int64_t day =
      sys_days(year(c.year) / month(c.month) / std::chrono::day(c.day)).time_since_epoch().count();
  const uint64_t centis = c.hundredths + (link_.RealMicros() - live_real_) / 10'000;
  const time_t seconds = static_cast<time_t>(day * 86400 + c.hour * 3600 + c.minute * 60 +
                                             c.second + static_cast<int64_t>(centis / 100));
  std::tm t = {};
  gmtime_r(&seconds, &t);
  return ClockFromCalendar(t, static_cast<int>(centis % 100));
}

bool PlayedHost::ConsoleWrite(std::string_view text) {
  link_.Console(text);
  return true;
}

void PlayedHost::Exit(int code) {
  if (live_) link_.Exit(code);
  EndOfScript(code);
}

void PlayedHost::EndOfScript(std::optional<int> code) {
  Arrive();
  link_.Ended(code);
  for (;;) (void)link_.Wait(kForever);
}

void PlayedHost::ArriveWhenDue() {
  if (!Seeking()) Arrive();
}

void PlayedHost::Arrive() {
  if (arrived_ || live_) return;
  arrived_ = true;
  const uint64_t real = link_.RealMicros();
  // Within a wait that passes the start, the picture is already the start's.
  const uint64_t at = std::max(settings_.start_micros, model_.NowMicros());
  clock_.Start(at, real);
  clock_.SetSpeed(settings_.speed, real);
  if (settings_.paused) clock_.Pause(real);
  link_.Show(picture_.data(), std::span<const ChangedRect>(&kWhole, 1), pointer_, at);
}

void PlayedHost::Obey(const PlayCommand& command) {
  const uint64_t real = link_.RealMicros();
  switch (command.kind) {
    case PlayCommand::Kind::kPause:
      clock_.Pause(real);
      break;
    case PlayCommand::Kind::kResume:
      clock_.Resume(real);
      break;
    case PlayCommand::Kind::kSpeed:
      clock_.SetSpeed(command.speed, real);
      break;
    case PlayCommand::Kind::kTakeOver:
      TakeOver(command);
      break;
    case PlayCommand::Kind::kMoved:
      if (live_) MouseDeviceMoved(command.x, command.y);
      break;
    case PlayCommand::Kind::kButtons:
      if (live_) MouseDeviceButtons(command.held);
      break;
    case PlayCommand::Kind::kMark:
      if (live_) RecordMark(std::to_string(++marks_));
      break;
    case PlayCommand::Kind::kSeek:
      if (live_) break;
      settings_ = {command.micros, clock_.speed(), clock_.paused()};
      arrived_ = false;
      // Already there (the shell's polls run a little ahead): shown at once.
      ArriveWhenDue();
      break;
  }
}

void PlayedHost::TakeOver(const PlayCommand& command) {
  if (live_) return;
  Arrive();
  live_clock_ = model_.LocalClock();
  live_virtual_ = model_.NowMicros();
  live_real_ = link_.RealMicros();
  live_ = true;
  link_.TakingOver(seen_.x, seen_.y, seen_.held);
  // Released where the script's pointer is, as a hand lets go, before the
  // pointer follows the viewer's.
  if (seen_.held != 0) MouseDeviceButtons(0);
  if (command.over) MouseDeviceMoved(command.x, command.y);
}

void PlayedHost::Pace(uint64_t virtual_micros) {
  uint64_t told = kForever;
  while (!live_ && arrived_) {
    const uint64_t real = link_.RealMicros();
    const uint64_t allowed = clock_.Allowed(real);
    if (allowed >= virtual_micros) return;
    if (allowed != told) link_.At(allowed);
    told = allowed;
    const uint64_t until =
        clock_.paused() ? kForever : std::min(clock_.RealWhen(virtual_micros), real + kTellMicros);
    if (const std::optional<PlayCommand> command = link_.Wait(until)) Obey(*command);
  }
}

void PlayedHost::PaceTo(uint64_t micros) {
  // A start at or before micros is reached here, where nothing changes (an
  // event at the start itself comes after its picture, as a shot of that
  // moment does); so is
  // that of a seek on that comes while the host waits.
  while (!live_) {
    if (micros >= settings_.start_micros) Arrive();
    if (!arrived_) return;
    Pace(micros);
    if (arrived_) return;
  }
}

void PlayedHost::Present(const uint8_t* picture, std::span<const ChangedRect> changed,
                         const PointerImage& pointer) {
  for (const ChangedRect& r : changed)
    for (int y = r.y; y < r.y + r.height; ++y)
      std::memcpy(&picture_[std::size_t(y) * kScreenWidth + r.x],
                  picture + std::size_t(y) * kScreenWidth + r.x, std::size_t(r.width));
  pointer_ = pointer;
  if (!live_) {
    ArriveWhenDue();
    if (!arrived_) return;
    Pace(model_.NowMicros());
    // A seek on came meanwhile.
    if (!arrived_) return;
  }
  link_.Show(picture, changed, pointer, NowMicros());
}

void PlayedHost::PumpInput() {
  if (++polls_ < kPollsPerLook && !live_) return model_.PumpInput();
  if (live_) {
    if (polls_ < kPollsPerLook / 8) return;
    polls_ = 0;
    const uint64_t real = link_.RealMicros();
    if (real - last_look_ < kLinkLookMicros) return;
    last_look_ = real;
    while (const std::optional<PlayCommand> command = link_.Wait(0)) Obey(*command);
    return;
  }
  polls_ = 0;
  model_.PumpInput();
  ArriveWhenDue();
  if (!arrived_) return;
  const uint64_t real = link_.RealMicros();
  if (model_.NowMicros() > clock_.Allowed(real) + kAheadMicros) Pace(model_.NowMicros());
  if (live_ || real - last_look_ < kLinkLookMicros) return;
  last_look_ = real;
  while (!live_)
    if (const std::optional<PlayCommand> command = link_.Wait(0))
      Obey(*command);
    else
      break;
}

void PlayedHost::SleepUntil(uint64_t micros) {
  if (!live_) {
    PaceTo(micros);
    if (!live_) return model_.SleepUntil(micros);
  }
  while (LiveNow() < micros) {
    if (const std::optional<PlayCommand> command = link_.Wait(LiveRealAt(micros))) Obey(*command);
  }
}

void PlayedHost::WaitForInput(uint64_t micros) {
  if (!live_) {
    const ScriptEvent* next = seen_.Peek();
    if (next == nullptr) {
      // The script has run out and the shell only polls: it stays as it is
      // until the viewer takes over.
      Arrive();
      link_.Ended(std::nullopt);
      while (!live_)
        if (const std::optional<PlayCommand> command = link_.Wait(kForever);
            command && command->kind == PlayCommand::Kind::kTakeOver)
          TakeOver(*command);
      return;
    }
    // Nothing changes until the next scripted moment.
    if (next->at_micros > model_.NowMicros()) PaceTo(next->at_micros);
    if (!live_) return model_.WaitForInput(micros);
    return;
  }
  while (LiveNow() < micros) {
    const std::optional<PlayCommand> command = link_.Wait(LiveRealAt(micros));
    if (!command) continue;
    Obey(*command);
    if (command->kind == PlayCommand::Kind::kMoved || command->kind == PlayCommand::Kind::kButtons)
      return;
  }
}
