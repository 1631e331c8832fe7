#include "service.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "display.h"
#include "host.h"
#include "picture_changes.h"
#include "trace.h"

namespace {

// Polls in a row that changed nothing before the shell counts as idle. It is
// well above the longest loop that counts its polls (the 1000 polls of the
// Programs hover delay and the 51 of its wipe), so such a loop never waits.
constexpr int kIdlePolls = 5000;
// Polls in a row that changed nothing before a changed picture counts as
// complete: by then the shell has drawn its answer to the input that came,
// so the frame shows the highlight and not only the pointer that caused it.
constexpr int kSettlePolls = 16;
// Longest single wait of an idle shell. It also wakes at the next minute of
// the clock, the finest unit of time the shell shows.
constexpr uint64_t kLongestIdleWaitMicros = 1'000'000;
// How long input may wait for the host's next look at the device.
constexpr uint64_t kInputLookMicros = 1'000;
// A Delay begun this soon after the last one returned belongs to the same
// animation: the frames presented during its Delays come out of the
// animation's own time.
constexpr uint64_t kChainGapMicros = 2'000;

struct ServiceState {
  bool picture_changed = false;
  bool activity = false;
  int quiet_polls = 0;
  // Since when the changed picture waits to be presented; 0: not yet seen.
  uint64_t pending_since = 0;
  // Frame pacing: when the next frame is due in steady motion (one may come
  // a spacing earlier), and the spacing, which leaves room for what a
  // present itself costs.
  uint64_t frame_due = 0;
  uint64_t frame_spacing = 0;
  uint64_t present_cost = 0;
  // A run of Delays: when the last one returned, and how long frames
  // presented during them kept them beyond their time, not made up yet.
  uint64_t delay_returned = 0;
  uint64_t delay_debt = 0;
  uint64_t frames = 0;
  bool shown_valid = false;
} state;

// The picture last presented, and the one about to be.
uint8_t shown[kScreenWidth * kScreenHeight];
uint8_t next_picture[kScreenWidth * kScreenHeight];

// One frame may follow another at once (the answer to input right after
// the input itself); beyond that frames keep the spacing.
uint64_t FrameAllowedAt() {
  return state.frame_due > state.frame_spacing ? state.frame_due - state.frame_spacing : 0;
}

void Present(Host& host, uint64_t now) {
  state.picture_changed = false;
  state.pending_since = 0;
  // A pointer hidden and shown again over an unchanged screen is no change.
  ComposePicture(next_picture);
  ChangedRect changed[kMaxChangedRects] = {kWholePicture};
  const int count = state.shown_valid ? FindChangedRects(shown, next_picture, changed) : 1;
  if (count == 0) return;
  std::memcpy(shown, next_picture, sizeof shown);
  state.shown_valid = true;
  host.Present(shown, std::span<const ChangedRect>(changed, std::size_t(count)));
  ++state.frames;
  const uint64_t done = host.NowMicros();
  TraceFrame(now, done, shown);
  // Frames start one refresh apart less what a present costs (as the slow
  // ones of late did) and the time input may wait for the host's next look,
  // so that a change arriving just after a frame began is out within one
  // refresh; but never closer than half a refresh, however slow the present.
  const uint64_t cost = done - now;
  state.present_cost =
      cost >= state.present_cost ? cost : state.present_cost - (state.present_cost - cost) / 32;
  const uint64_t interval = host.FrameIntervalMicros();
  const uint64_t taken = state.present_cost + kInputLookMicros;
  state.frame_spacing = std::max(interval > taken ? interval - taken : 0, interval / 2);
  state.frame_due = std::max(state.frame_due, now) + state.frame_spacing;
}

// settled: the shell has had its turn to answer what changed the picture.
void PresentIfDue(Host& host, bool settled) {
  if (!state.picture_changed) return;
  const uint64_t now = host.NowMicros();
  if (state.pending_since == 0) state.pending_since = now;
  // A shell that keeps drawing without pause is still shown, a frame a refresh.
  if (!settled && now - state.pending_since < host.FrameIntervalMicros()) return;
  if (now < FrameAllowedAt()) return;
  Present(host, now);
}

// An idle shell is woken by input, by the clock's next minute, or by the
// frame it has waiting.
uint64_t IdleWakeTime(Host& host) {
  const uint64_t now = host.NowMicros();
  const HostClock clock = host.LocalClock();
  const int64_t to_next_minute =
      (60 - int64_t{clock.second}) * 1'000'000 - int64_t{clock.hundredths} * 10'000;
  uint64_t wake = now + std::min(kLongestIdleWaitMicros,
                                 uint64_t(std::max<int64_t>(to_next_minute, 0)) + 1'000);
  if (state.picture_changed) wake = std::min(wake, std::max(FrameAllowedAt(), now));
  return wake;
}

}  // namespace

void NotePictureChanged() {
  state.picture_changed = true;
  state.activity = true;
}

void NoteActivity() {
  state.activity = true;
}

void ServiceReset() {
  state = ServiceState{};
  OpenTrace();
}

void ServicePoll() {
  Host& host = CurrentHost();
  host.PumpInput();
  if (state.activity) {
    state.activity = false;
    state.quiet_polls = 0;
  } else {
    ++state.quiet_polls;
  }
  PresentIfDue(host, state.quiet_polls >= kSettlePolls);
  if (state.quiet_polls < kIdlePolls) return;
  const uint64_t waited = host.NowMicros();
  host.WaitForInput(IdleWakeTime(host));
  TraceWait(waited, host.NowMicros());
  // Let the shell take a whole look at what the wait brought before the next one.
  state.quiet_polls = 0;
}

void ServiceDelay(uint16_t ms) {
  Host& host = CurrentHost();
  const uint64_t begun = host.NowMicros();
  // An animation keeps the pace of its stated delays: a frame presented
  // during one of its Delays is made up for by shortening the next ones, so
  // the whole never ends before the sum of its delays, and is not stretched by
  // the frames that show it either.
  const bool continues =
      state.delay_returned != 0 && begun - state.delay_returned <= kChainGapMicros;
  if (!continues) state.delay_debt = 0;
  const uint64_t asked = uint64_t{ms} * 1000;
  const uint64_t made_up = std::min(state.delay_debt, asked);
  state.delay_debt -= made_up;
  const uint64_t deadline = begun + asked - made_up;
  const uint64_t frames_before = state.frames;
  state.activity = true;
  for (;;) {
    host.PumpInput();
    // The shell is waiting on purpose: whatever it drew is complete.
    PresentIfDue(host, true);
    const uint64_t now = host.NowMicros();
    if (now >= deadline) {
      if (state.frames != frames_before) state.delay_debt += now - deadline;
      state.delay_returned = now;
      return TraceDelay(begun, now, ms);
    }
    uint64_t wake = deadline;
    if (state.picture_changed) wake = std::min(wake, std::max(FrameAllowedAt(), now));
    host.SleepUntil(wake);
  }
}
