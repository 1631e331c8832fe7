#include "service.h"

#include <algorithm>

#include "host.h"

namespace {

// Polls in a row that changed nothing before the shell counts as idle. It is
// well above the longest loop that counts its polls (the 1000 polls of the
// Programs hover delay and the 51 of its wipe), so such a loop never waits.
constexpr int kIdlePolls = 5000;
// Longest single wait of an idle shell; the clock and the window's own
// events are looked at again after it.
constexpr uint64_t kIdleWaitMicros = 100'000;

struct ServiceState {
  bool picture_changed = false;
  bool activity = false;
  int idle_polls = 0;
  uint64_t next_frame_micros = 0;
} state;

void PresentIfDue(Host& host) {
  if (!state.picture_changed) return;
  uint64_t now = host.NowMicros();
  if (now < state.next_frame_micros) return;
  state.picture_changed = false;
  state.next_frame_micros = now + host.FrameIntervalMicros();
  host.Present();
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
}

void ServicePoll() {
  Host& host = CurrentHost();
  host.PumpInput();
  if (state.activity) {
    state.activity = false;
    state.idle_polls = 0;
  } else {
    ++state.idle_polls;
  }
  PresentIfDue(host);
  if (state.idle_polls < kIdlePolls) return;
  uint64_t wake = host.NowMicros() + kIdleWaitMicros;
  if (state.picture_changed) wake = std::min(wake, state.next_frame_micros);
  host.WaitForInput(wake);
  // Let the shell take a whole look at what the wait brought before the next one.
  state.idle_polls = 0;
}

void ServiceDelay(uint16_t ms) {
  Host& host = CurrentHost();
  const uint64_t deadline = host.NowMicros() + uint64_t{ms} * 1000;
  state.activity = true;
  for (;;) {
    host.PumpInput();
    PresentIfDue(host);
    if (host.NowMicros() >= deadline) return;
    uint64_t wake = deadline;
    if (state.picture_changed) wake = std::min(wake, state.next_frame_micros);
    host.SleepUntil(wake);
  }
}
