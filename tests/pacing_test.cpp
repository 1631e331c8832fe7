// Frame pacing on a host with a display refresh: a host of 60 Hz whose
// present takes time of its own, on a clock that moves only when the
// services sleep or present.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cyan_screen.h"
#include "platform/clock.h"
#include "platform/graph.h"

namespace {

constexpr uint64_t kRefreshMicros = 16'667;

class PacedHost : public TestHost {
 public:
  explicit PacedHost(uint64_t present_micros) : present_micros_(present_micros) {}
  uint64_t FrameIntervalMicros() override { return kRefreshMicros; }
  void Present(const uint8_t*, std::span<const ChangedRect>) override {
    presented_at.push_back(now_micros);
    now_micros += present_micros_;
  }

  std::vector<uint64_t> presented_at;

 private:
  uint64_t present_micros_;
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

}  // namespace
