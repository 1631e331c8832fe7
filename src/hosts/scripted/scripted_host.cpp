// What this host does of docs/hosts.md's checklist:
// - the Host of host.h, made by whoever runs it (rovos-replay, the tests'
//   harness); no free function is chosen at link time;
// - its own ends go to its hooks: exit (after Halt has run FinishProgram)
//   and script_ended, where the caller runs FinishProgram or finishes what
//   it keeps (rovos-replay's movie); neither returns;
// - signals are its caller's (rovos-replay's EndCleanlyOnSignals);
// - the clock is virtual: a wait jumps to the next scripted moment, so an
//   idle shell costs nothing and input wakes it at once.
#include "hosts/scripted/scripted_host.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <variant>

#include "platform/graphics/display.h"
#include "platform/graphics/framebuffer.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "platform/seam/host_clock.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// What one look at the device costs in virtual time.
constexpr uint64_t kPollMicros = 1;
// The same once a look or the script's end has waited this long for a busy
// shell, far longer than the shell takes to settle after any input: no
// input comes meanwhile, and the wait's bound is reached in 100,000 polls.
constexpr uint64_t kLongWaitMicros = 10'000;
constexpr uint64_t kLongWaitPollMicros = 100;

int64_t DaysFromCivil(int year, int month, int day) {
  using namespace std::chrono;
  return sys_days(std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day))
      .time_since_epoch()
      .count();
}

}  // namespace

ScriptedHost::ScriptedHost(std::vector<ScriptEvent> events, ScriptedHostHooks hooks)
    : own_events_(std::in_place, std::move(events)),
      events_(&*own_events_),
      hooks_(std::move(hooks)),
      picture_(kScreenWidth * kScreenHeight),
      clock_base_seconds_(StartOfClock()) {}

ScriptedHost::ScriptedHost(ScriptEvents& source, ScriptedHostHooks hooks)
    : events_(&source),
      hooks_(std::move(hooks)),
      picture_(kScreenWidth * kScreenHeight),
      clock_base_seconds_(StartOfClock()) {}

int64_t ScriptedHost::StartOfClock() {
  const ScriptedClockStart start;
  return DaysFromCivil(start.year, start.month, start.day) * kSecondsPerDay + start.seconds_of_day;
}

bool ScriptedHost::OpenDisplay() {
  composed_.Forget();
  return display_available;
}
void ScriptedHost::CloseDisplay() {}
void ScriptedHost::WarpPointer(int, int) {}
// The hooks see the picture with the pointer laid over it, each picture that
// shows differently, as a recording of the screen would.
void ScriptedHost::Present(const uint8_t* picture, std::span<const ChangedRect> bands,
                           const PointerImage& pointer) {
  ChangedRect changed[kMaxChangedRects];
  if (composed_.Update(picture, bands, pointer, changed) == 0) return;
  if (hooks_.present) hooks_.present(composed_.picture(), now_micros_);
}

HostClock ScriptedHost::LocalClock() {
  const int64_t micros = clock_base_seconds_ * 1'000'000 + static_cast<int64_t>(now_micros_);
  // The seconds count the local calendar, so they are read as if in UTC. The
  // shell reads the clock on every pass of its loop: the calendar is worked
  // out once a second.
  const int64_t seconds = micros / 1'000'000;
  if (!calendar_second_ || *calendar_second_ != seconds) {
    const time_t at = static_cast<time_t>(seconds);
    tm t = {};
    gmtime_r(&at, &t);
    calendar_ = ClockFromCalendar(t, 0);
    calendar_second_ = seconds;
  }
  HostClock clock = calendar_;
  clock.hundredths = static_cast<uint16_t>(micros % 1'000'000 / 10'000);
  return clock;
}

const ScriptEvent* ScriptedHost::Next() {
  if (!peeked_) {
    next_ = events_->Peek();
    peeked_ = true;
  }
  return next_;
}

bool ScriptedHost::Due(uint64_t micros) {
  const ScriptEvent* next = Next();
  return next != nullptr && next->at_micros <= micros;
}

bool ScriptedHost::DueObserving(uint64_t micros) {
  return Due(micros) && Next()->Observes();
}

bool ScriptedHost::DueInput(uint64_t micros) {
  return Due(micros) && !Next()->Observes();
}

void ScriptedHost::ApplyNext() {
  const ScriptEvent event = *Next();
  events_->Pop();
  peeked_ = false;
  Apply(event);
}

void ScriptedHost::Apply(const ScriptEvent& event) {
  line_ = event.line;
  std::visit([this](const auto& action) { Do(action); }, event.action);
}

int64_t ScriptedHost::NowSeconds() const {
  return clock_base_seconds_ + static_cast<int64_t>(now_micros_ / 1'000'000);
}

void ScriptedHost::Do(const SetTimeOfDay& time) {
  const int64_t now_seconds = NowSeconds();
  clock_base_seconds_ +=
      (now_seconds / kSecondsPerDay * kSecondsPerDay + time.seconds) - now_seconds;
}

void ScriptedHost::Do(const SetDate& date) {
  const int64_t now_seconds = NowSeconds();
  clock_base_seconds_ += DaysFromCivil(date.year, date.month, date.day) * kSecondsPerDay +
                         now_seconds % kSecondsPerDay - now_seconds;
}

void ScriptedHost::Do(const MovePointer& move) {
  MouseDeviceMoved(move.x, move.y);
}

void ScriptedHost::Do(const PressButton& press) {
  held_ |= press.button;
  MouseDeviceButtons(held_);
}

void ScriptedHost::Do(const ReleaseButton& release) {
  held_ &= static_cast<uint8_t>(~release.button);
  MouseDeviceButtons(held_);
}

void ScriptedHost::Do(const SaveShot& shot) {
  ComposePicture(picture_.data());
  if (hooks_.shot) hooks_.shot(shot.name, picture_.data(), Framebuffer());
}

void ScriptedHost::Do(const ExpectPixel& expect) {
  ComposePicture(picture_.data());
  const bool inside =
      expect.x >= 0 && expect.x < kScreenWidth && expect.y >= 0 && expect.y < kScreenHeight;
  const int shown = inside ? picture_[expect.y * kScreenWidth + expect.x] : -1;
  const std::string pixel =
      "pixel (" + std::to_string(expect.x) + ", " + std::to_string(expect.y) + ")";
  if (shown != expect.colour && hooks_.failure)
    hooks_.failure(line_, inside ? pixel + " is " + std::to_string(shown) + ", expected " +
                                       std::to_string(expect.colour)
                                 : pixel + " lies off the 640x480 picture");
}

void ScriptedHost::Do(const CallProbe& probe) {
  if (hooks_.probe) hooks_.probe(probe.name);
}

std::optional<uint64_t> ScriptedHost::WaitingSince() {
  if (Finished()) return events_done_micros_;
  if (DueObserving(now_micros_)) return Next()->at_micros;
  return std::nullopt;
}

void ScriptedHost::PumpInput() {
  // Input takes effect as soon as it is due; a look waits for the shell to
  // settle. The pointer and buttons begin once the shell has first settled,
  // so that the mouse reset of start-up does not undo a script's first move.
  // Busy work takes time too: a loop that draws on every pass while a button
  // is held must still come to the button's release.
  const std::optional<uint64_t> since = WaitingSince();
  now_micros_ +=
      since && now_micros_ >= *since + kLongWaitMicros ? kLongWaitPollMicros : kPollMicros;
  while (DueInput(now_micros_) && (started_ || Next()->moment() == EventMoment::kClock))
    ApplyNext();
  // A look, and the script's end, wait for the shell to settle, but not for ever.
  while (DueObserving(now_micros_) && now_micros_ >= Next()->at_micros + kSettleMicros) {
    if (hooks_.unsettled) hooks_.unsettled(Next()->line);
    ApplyNext();
  }
  if (!Finished()) return;
  if (!events_done_micros_) events_done_micros_ = now_micros_;
  if (now_micros_ >= *events_done_micros_ + kSettleMicros) {
    if (hooks_.unsettled) hooks_.unsettled(0);
    if (hooks_.script_ended) hooks_.script_ended();
    std::abort();
  }
}

void ScriptedHost::SleepUntil(uint64_t micros) {
  while (Due(micros)) {
    const uint64_t at = Next()->at_micros;
    if (at > now_micros_) now_micros_ = at;
    ApplyNext();
  }
  if (micros > now_micros_) now_micros_ = micros;
}

void ScriptedHost::WaitForInput(uint64_t) {
  started_ = true;
  // The shell has settled: what was due to be looked at is looked at now;
  // due input is taken by the next PumpInput.
  if (Due(now_micros_)) {
    while (DueObserving(now_micros_)) ApplyNext();
    return;
  }
  if (Finished()) {
    if (hooks_.script_ended) hooks_.script_ended();
    std::abort();
  }
  // Nothing happens until the next scripted moment.
  now_micros_ = Next()->at_micros;
}

bool ScriptedHost::ConsoleWrite(std::string_view text) {
  if (hooks_.console) hooks_.console(text);
  return true;
}

void ScriptedHost::Exit(int code) {
  if (hooks_.exit) hooks_.exit(code);
  std::abort();
}
