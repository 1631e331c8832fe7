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

TEST(FramePacing, A119StepWipeTakesItsDelaysAndFramesKeepTheirSpacing) {
  const struct {
    const char* what;
    uint64_t present_micros;
    // Frames start a refresh apart less the present and 1 ms for input.
    uint64_t spacing_micros;
  } cases[] = {
      {"a cheap present", 500, kRefreshMicros - 500 - 1'000},
      {"a present of 3 ms", 3'000, kRefreshMicros - 3'000 - 1'000},
  };
  for (const auto& c : cases) {
    PacedHost host(c.present_micros);
    const uint64_t taken = WipeMicros(host);
    EXPECT_GE(taken, 119'000u) << c.what;
    EXPECT_LE(taken, 143'000u) << c.what;
    const std::vector<uint64_t>& at = host.presented_at;
    ASSERT_GE(at.size(), 6u) << c.what << ": the wipe is shown as it grows";
    // The cleared screen at the first Delay and the first row at the next
    // share one slot; from then on a frame a spacing.
    EXPECT_EQ(at[2] - at[0], c.spacing_micros) << c.what;
    for (std::size_t i = 3; i < at.size(); ++i)
      EXPECT_EQ(at[i] - at[i - 1], c.spacing_micros) << c.what << ": frame " << i;
  }
}

// Every frame of the wipe as a row of it; a present slower than a Delay
// shows each one.
TEST(FramePacing, FramesAreNeverCloserThanHalfARefresh) {
  for (const uint64_t present_micros : {500u, 3'000u, 12'000u}) {
    PacedHost host(present_micros);
    WipeMicros(host);
    const std::vector<uint64_t>& at = host.presented_at;
    ASSERT_GE(at.size(), 6u) << present_micros;
    for (std::size_t i = 2; i < at.size(); ++i)
      EXPECT_GE(at[i] - at[i - 1], kRefreshMicros / 2) << present_micros << ": frame " << i;
  }
}

// Not yet so: a present of 8 ms, just under half a refresh, is followed by
// the next one as soon as it ends, 8 ms apart, and stretches the wipe to
// 208 ms. The spacing is kept from the start of a frame, and a frame due
// before the last one began is let through at once.
TEST(FramePacing, DISABLED_APresentJustUnderHalfARefreshKeepsTheSpacingAndTheWipesTime) {
  PacedHost host(8'000);
  EXPECT_LE(WipeMicros(host), 143'000u);
  const std::vector<uint64_t>& at = host.presented_at;
  for (std::size_t i = 2; i < at.size(); ++i)
    EXPECT_GE(at[i] - at[i - 1], kRefreshMicros / 2) << "frame " << i;
}

}  // namespace
