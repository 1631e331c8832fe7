#include "platform/seam/service.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/graphics/display.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/picture_changes.h"
#include "platform/mouse_driver/pointer_overlay.h"
#include "platform/seam/host.h"
#include "platform/seam/trace.h"

namespace {

// Polls in a row that changed nothing before the shell counts as idle: a few
// passes of its main loop (three polls each) after the settle below, for
// every pointer move costs these polls before the wait. A loop that counts
// its looks at the mouse as a delay (the Programs hover delay, its wipe)
// says so beforehand, and no look it counted waits, however long it goes
// on changing nothing: its end comes by counting, not by input.
constexpr int kIdlePolls = 20;
// Polls in a row that changed nothing before a changed picture counts as
// complete: by then the shell has drawn its answer to the input that came,
// so the frame shows the highlight and not only the pointer that caused it.
constexpr int kSettlePolls = 16;
// Longest single wait of an idle shell. It also wakes at the next minute of
// the clock, the finest unit of time the shell shows.
constexpr uint64_t kLongestIdleWaitMicros = 1'000'000;
// A Delay begun this soon after the last one returned belongs to the same
// animation: the frames presented during its Delays come out of the
// animation's own time.
constexpr uint64_t kChainGapMicros = 2'000;

struct ServiceState {
  bool picture_changed = false;
  bool activity = false;
  int quiet_polls = 0;
  // Looks at the mouse the shell is still to count.
  int counted_looks = 0;
  // Since when the changed picture waits to be presented; 0: not yet seen.
  uint64_t pending_since = 0;
  // When the last frame was presented (frames counts them), and when the
  // picture was last composed to be presented, shown or found unchanged.
  uint64_t last_frame = 0;
  uint64_t last_look = 0;
  bool looked = false;
  // Input came, or a Delay passed, since the picture was last composed.
  bool cause_since_look = false;
  // A run of Delays: when the last one returned, and how long frames
  // presented during them kept them beyond their time, not made up yet.
  uint64_t delay_returned = 0;
  uint64_t delay_debt = 0;
  uint64_t frames = 0;
  bool shown_valid = false;
} state;

// The picture last presented, without the pointer, which goes beside it as
// last presented. Only the rows drawn since are compared and copied, so a
// frame costs what was drawn, and a bare move of the pointer none of them.
uint8_t shown[kScreenWidth * kScreenHeight];
PointerImage shown_pointer{};

// No more frames than the display refreshes: one a refresh at most.
uint64_t FrameAllowedAt(Host& host) {
  return state.frames == 0 ? 0 : state.last_frame + host.FrameIntervalMicros();
}

void Present(Host& host, uint64_t now) {
  state.picture_changed = false;
  state.pending_since = 0;
  state.last_look = now;
  state.looked = true;
  state.cause_since_look = false;
  // A pointer hidden and shown again over an unchanged screen is no change.
  const PointerImage pointer = CurrentPointerImage();
  RowSpan rows = TakeRowsWritten();
  if (!state.shown_valid) rows = kAllRows;
  ChangedRect changed[kMaxChangedRects] = {kWholePicture};
  int count = 0;
  if (!rows.Empty()) {
    const std::size_t first = std::size_t(rows.top) * kScreenWidth;
    const std::size_t size = std::size_t(rows.bottom - rows.top + 1) * kScreenWidth;
    count = state.shown_valid ? FindChangedRects(shown, Framebuffer(), rows, changed) : 1;
    std::memcpy(shown + first, Framebuffer() + first, size);
  }
  if (count == 0 && SamePointerImage(pointer, shown_pointer)) return;
  state.shown_valid = true;
  shown_pointer = pointer;
  host.Present(shown, std::span<const ChangedRect>(changed, std::size_t(count)), pointer);
  ++state.frames;
  const uint64_t done = host.NowMicros();
  TraceFrame(now, done, pointer);
  state.last_frame = now;
}

// settled: the shell has had its turn to answer what changed the picture.
void PresentIfDue(Host& host, bool settled) {
  if (!state.picture_changed) return;
  const uint64_t now = host.NowMicros();
  if (state.pending_since == 0) state.pending_since = now;
  // A shell that keeps drawing without pause is still shown, a frame a refresh.
  if (!settled && now - state.pending_since < host.FrameIntervalMicros()) return;
  if (now < FrameAllowedAt(host)) return;
  Present(host, now);
}

// A shell that keeps changing the picture with neither input nor a Delay
// since it was last composed (a loop that draws on every pass while a button
// is held) is shown a frame a refresh and waits for the display meanwhile, as
// it would wait for the retrace: the poll it is in takes longer, and input
// ends the wait at once. Polls that change nothing never wait. True when
// the wait went to its end: the frame is due.
bool PaceRedrawing(Host& host) {
  if (!state.picture_changed || state.cause_since_look || !state.looked) return false;
  const uint64_t now = host.NowMicros();
  const uint64_t next_look = state.last_look + host.FrameIntervalMicros();
  if (now >= next_look) return false;
  host.WaitForInput(next_look);
  const uint64_t woke = host.NowMicros();
  TraceWait(now, woke);
  return woke >= next_look && !state.cause_since_look;
}

// An idle shell is woken by input, by the clock's next minute, or by the
// frame it has waiting.
struct IdleWake {
  uint64_t at;
  bool for_frame;  // only the frame: the shell itself has nothing new to see
};

IdleWake IdleWakeTime(Host& host) {
  const uint64_t now = host.NowMicros();
  const HostClock clock = host.LocalClock();
  const int64_t to_next_minute =
      (60 - int64_t{clock.second}) * 1'000'000 - int64_t{clock.hundredths} * 10'000;
  const uint64_t wake = now + std::min(kLongestIdleWaitMicros,
                                       uint64_t(std::max<int64_t>(to_next_minute, 0)) + 1'000);
  if (!state.picture_changed) return {wake, false};
  const uint64_t frame = std::max(FrameAllowedAt(host), now);
  return frame < wake ? IdleWake{frame, true} : IdleWake{wake, false};
}

}  // namespace

void NotePictureChanged() {
  state.picture_changed = true;
  state.activity = true;
}

void NotePointerChanged() {
  state.picture_changed = true;
  state.activity = true;
}

void NoteActivity() {
  state.activity = true;
}

void NoteInput() {
  state.cause_since_look = true;
}

void NoteLook() {
  // The count's end is the shell's cue to act, as input would be: it has its
  // polls to act on it before it is taken for idle.
  if (state.counted_looks > 0 && --state.counted_looks == 0) state.activity = true;
}

void NoteCountedLooks(int looks) {
  state.counted_looks = std::max(state.counted_looks, looks);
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
  const bool paced = PaceRedrawing(host);
  PresentIfDue(host, paced || state.quiet_polls >= kSettlePolls);
  if (state.quiet_polls < kIdlePolls || state.counted_looks > 0) return;
  const uint64_t waited = host.NowMicros();
  const IdleWake wake = IdleWakeTime(host);
  host.WaitForInput(wake.at);
  TraceWait(waited, host.NowMicros());
  // A wait that brought only the time of the waiting frame: it is presented
  // now, and the shell, which has seen nothing new, stays idle.
  if (wake.for_frame && !state.activity) return PresentIfDue(host, true);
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
      state.cause_since_look = true;
      return TraceDelay(begun, now, ms);
    }
    uint64_t wake = deadline;
    if (state.picture_changed) wake = std::min(wake, std::max(FrameAllowedAt(host), now));
    host.SleepUntil(wake);
  }
}
