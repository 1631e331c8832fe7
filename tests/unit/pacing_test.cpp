// Frame pacing on a host with a display refresh: a host of 60 Hz whose
// present takes time of its own, on a clock that moves only when the
// services sleep or present.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "cyan_screen.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/mouse.h"

namespace {

constexpr uint64_t kRefreshMicros = 16'667;

class PacedHost : public TestHost {
 public:
  explicit PacedHost(uint64_t present_micros, uint64_t poll_micros = 0)
      : present_micros_(present_micros), poll_micros_(poll_micros) {}
  // Busy work may cost time too.
  void PumpInput() override { now_micros += poll_micros_; }
  uint64_t FrameIntervalMicros() override { return kRefreshMicros; }
  void Present(const uint8_t*, std::span<const ChangedRect> changed, const PointerImage&) override {
    presented_at.push_back(now_micros);
    last_changed.assign(changed.begin(), changed.end());
    now_micros += present_micros_;
  }
  // No input ever comes: a wait for it lasts to its end.
  void WaitForInput(uint64_t micros) override { SleepUntil(micros); }

  std::vector<uint64_t> presented_at;
  std::vector<ChangedRect> last_changed;

 private:
  uint64_t present_micros_;
  uint64_t poll_micros_;
};

// The start menu's wipe: a row drawn, then Delay(1), 119 times.
uint64_t WipeMicros(PacedHost& host) {
  OpenCyanScreen(host);
  SetFillStyle(SolidFill, 7);
  const uint64_t begun = host.now_micros;
  for (int row = 0; row < 119; ++row) {
    Bar(4, 462 - row, 125, 462 - row);
    Delay(1);
  }
  const uint64_t taken = host.now_micros - begun;
  CloseGraph();
  return taken;
}

TEST(FramePacing, A119StepWipeTakesItsDelaysAndFramesComeARefreshApart) {
  for (const uint64_t present_micros : {500u, 3'000u}) {
    PacedHost host(present_micros);
    const uint64_t taken = WipeMicros(host);
    EXPECT_GE(taken, 119'000u) << present_micros;
    EXPECT_LE(taken, 143'000u) << present_micros;
    const std::vector<uint64_t>& at = host.presented_at;
    ASSERT_GE(at.size(), 6u) << present_micros << ": the wipe is shown as it grows";
    for (std::size_t i = 1; i < at.size(); ++i)
      EXPECT_EQ(at[i] - at[i - 1], kRefreshMicros) << present_micros << ": frame " << i;
  }
}

// No more frames than the display refreshes, however long a present takes;
// one that takes most of a refresh still leaves the wipe its time: the frames
// presented during its Delays come out of the Delays that follow.
TEST(FramePacing, FramesAreNeverCloserThanARefresh) {
  for (const uint64_t present_micros : {500u, 3'000u, 8'000u, 12'000u}) {
    PacedHost host(present_micros);
    const uint64_t taken = WipeMicros(host);
    EXPECT_GE(taken, 119'000u) << present_micros;
    EXPECT_LE(taken, 143'000u) << present_micros;
    const std::vector<uint64_t>& at = host.presented_at;
    ASSERT_GE(at.size(), 6u) << present_micros;
    for (std::size_t i = 1; i < at.size(); ++i)
      EXPECT_GE(at[i] - at[i - 1], kRefreshMicros) << present_micros << ": frame " << i;
  }
}

// A shell that redraws without end while no input comes, as the date tip
// does under the open start menu while the right button is held on the
// clock: after a refresh of it, each look at the changed picture comes a
// refresh after the last, and the shell waits in between instead of drawing
// frames no one sees. Each poll here costs 10 us, so unpaced a second of it
// would be 25000 passes.
TEST(FramePacing, RedrawingWithNoInputWaitsARefreshForEachLook) {
  PacedHost host(500, 10);
  OpenCyanScreen(host);
  MouseReset();
  MouseShow();
  Delay(20);
  const uint64_t begun = host.now_micros;
  const std::size_t frames_before = host.presented_at.size();
  int passes = 0;
  while (host.now_micros < begun + 1'000'000) {
    MouseHide();
    SetFillStyle(SolidFill, 15);
    Bar(560, 440, 620, 455);
    MouseShow();
    MouseHide();
    SetFillStyle(SolidFill, kCyanScreen);
    Bar(560, 440, 620, 455);
    MouseShow();
    ++passes;
  }
  // The refresh before the first look, 417 passes, and then two looks a pass.
  EXPECT_LE(passes, 417 + 30 + 2);
  const std::vector<uint64_t>& at = host.presented_at;
  EXPECT_GE(at.size() - frames_before, 55u) << "the tip is still shown, at the refresh";
  EXPECT_LE(at.size() - frames_before, 60u);
  for (std::size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], kRefreshMicros);
  CloseGraph();
}

// A loop that counts its polls and draws nothing (the Programs hover delay
// once the pointer has left) is not slowed, however many frames came before.
TEST(FramePacing, PollsThatChangeNothingNeverWait) {
  PacedHost host(500);
  OpenCyanScreen(host);
  MouseReset();
  MouseShow();
  Delay(20);
  const uint64_t begun = host.now_micros;
  int16_t x = 0, y = 0;
  MouseCountLooks(1000);
  for (int poll = 0; poll < 1000; ++poll) MouseGetPos(x, y);
  EXPECT_EQ(host.now_micros, begun);
  CloseGraph();
}

// A shell that only polls is idle after a few polls and waits for input;
// the end of a counted loop is its cue to act, as input would be: the
// polls that follow it answer at once too.
TEST(FramePacing, AShellThatOnlyPollsWaitsSoonExceptForACountedLoop) {
  const struct {
    const char* what;
    int counted, polls;
    bool waits;
  } cases[] = {
      {"polls counted by nobody", 0, 30, true},
      {"a counted loop and the polls that act on its end", 1000, 1000 + 19, false},
      {"and then idle", 1000, 1000 + 40, true},
  };
  for (const auto& c : cases) {
    PacedHost host(500);
    OpenCyanScreen(host);
    MouseReset();
    MouseShow();
    Delay(20);
    const uint64_t begun = host.now_micros;
    int16_t x = 0, y = 0;
    if (c.counted > 0) MouseCountLooks(static_cast<int16_t>(c.counted));
    for (int poll = 0; poll < c.polls; ++poll) MouseGetPos(x, y);
    EXPECT_EQ(host.now_micros > begun, c.waits) << c.what;
    CloseGraph();
  }
}

// Only what changed is presented: a pointer moved by a few pixels is the
// rows of its old and new place, as wide as the arrow, not the screen.
TEST(FramePacing, APointerMovePresentsOnlyItsOwnRows) {
  PacedHost host(500);
  OpenCyanScreen(host);
  MouseReset();
  MouseShow();
  Delay(20);
  ASSERT_EQ(host.last_changed.size(), 1u);
  EXPECT_EQ(host.last_changed[0].width * host.last_changed[0].height, 640 * 480);
  MouseSetPos(323, 245);
  Delay(20);
  int rows = 0, widest = 0;
  for (const ChangedRect& r : host.last_changed) {
    rows += r.height;
    widest = std::max(widest, r.width);
    EXPECT_GE(r.x, 319 - 1);
    EXPECT_LE(r.x + r.width, 323 + 16);
  }
  EXPECT_LE(rows, 16 + 6);
  EXPECT_LE(widest, 16 + 4);
  CloseGraph();
}

}  // namespace
