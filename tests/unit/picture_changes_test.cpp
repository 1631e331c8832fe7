/*
 * Compares pictures to find where they differ, and checks that the host receives those
 * differences. The first test hands two plain buffers to FindChangedRects through Changes, with no
 * graphics open. The second opens graphics on a RecordingHost, which keeps what Present was last
 * given, and alternates drawing with delays so that each present reports what was drawn since the
 * one before.
 */
#include "platform/graphics/picture_changes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/graph.h"
#include "platform/graphics/display.h"
#include "platform/seam/service.h"
#include "test_host.h"

namespace {

using Pixels = std::vector<std::pair<int, int>>;
using Rects = std::vector<std::vector<int>>;

Rects Changes(const Pixels& changed) {
  std::vector<uint8_t> before(kScreenWidth * kScreenHeight, 3), after = before;
  // Both pictures start filled with 3, so exactly the listed pixels differ, whatever order they
  // are listed in.
  for (auto [x, y] : changed) after[y * kScreenWidth + x] = 14;
  ChangedRect rects[kMaxChangedRects];
  const int count = FindChangedRects(before.data(), after.data(), rects);
  Rects found;
  for (int i = 0; i < count; ++i)
    found.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
  return found;
}

TEST(PictureChanges, AreBandsOfFollowingRowsAsWideAsTheirChanges) {
  // In the last case rows 30, 40 and 479 share the fourth band: x runs from 0 to 100, which is 101
  // wide, and y from 30 to 479, which is 450 high, unchanged rows included.
  const struct {
    Pixels changed;
    Rects bands;  // x, y, width, height
  } cases[] = {
      {{}, {}},
      {{{0, 0}}, {{0, 0, 1, 1}}},
      {{{639, 479}}, {{639, 479, 1, 1}}},
      // Rows that follow each other are one band, as wide as the widest reach.
      {{{10, 5}, {30, 6}, {20, 7}}, {{10, 5, 21, 3}}},
      // One unchanged row between them makes two bands.
      {{{10, 5}, {300, 7}}, {{10, 5, 1, 1}, {300, 7, 1, 1}}},
      // Beyond the last band, the last one takes in the rest.
      {{{1, 0}, {2, 10}, {3, 20}, {4, 30}, {100, 40}, {0, 479}},
       {{1, 0, 1, 1}, {2, 10, 1, 1}, {3, 20, 1, 1}, {0, 30, 101, 450}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Changes(c.changed), c.bands);
}

// What the host is handed: the picture as composed, and where it changed.
class RecordingHost final : public Host {
 public:
  TestHost base;
  std::vector<uint8_t> picture;
  Rects changed;

  bool OpenDisplay() override { return true; }
  void CloseDisplay() override {}
  void PumpInput() override {}
  void WarpPointer(int, int) override {}
  void Present(const uint8_t* shown, std::span<const ChangedRect> rects) override {
    // Copied, so that the test can look at the picture after Present has returned.
    picture.assign(shown, shown + kScreenWidth * kScreenHeight);
    changed.clear();
    for (const ChangedRect& r : rects) changed.push_back({r.x, r.y, r.width, r.height});
  }
  uint64_t FrameIntervalMicros() override { return 0; }
  uint64_t NowMicros() override { return base.NowMicros(); }
  HostClock LocalClock() override { return base.LocalClock(); }
  void SleepUntil(uint64_t micros) override { base.SleepUntil(micros); }
  void WaitForInput(uint64_t) override {}
  bool ConsoleWrite(std::string_view) override { return true; }
  // Throwing keeps the promise not to return without ending the test process.
  [[noreturn]] void Exit(int code) override { throw ProgramExit{code}; }
};

TEST(PictureChanges, TheHostIsHandedThePictureAndWhatChangedSinceTheLastPresent) {
  RecordingHost host;
  UseHost(host);
  int16_t driver = Detect;
  InitGraph(driver, 0, "");
  ServiceDelay(1);
  EXPECT_EQ(host.changed, (Rects{{0, 0, kScreenWidth, kScreenHeight}}))
      << "the first picture after opening is new everywhere";
  PutPixel(100, 200, 9);
  ServiceDelay(1);
  EXPECT_EQ(host.changed, (Rects{{100, 200, 1, 1}}));
  // The rectangle covers one pixel, but the picture handed over is whole, so the pixel is found at
  // its full-screen offset, 200 * 640 + 100 = 128100.
  EXPECT_EQ(host.picture[200 * kScreenWidth + 100], 9);
  CloseGraph();
}

}  // namespace
