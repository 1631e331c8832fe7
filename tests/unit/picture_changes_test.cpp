#include "platform/graphics/picture_changes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/graph.h"
#include "platform/graphics/display.h"
#include "platform/mouse.h"
#include "platform/seam/service.h"
#include "test_host.h"

namespace {

using Pixels = std::vector<std::pair<int, int>>;
using Rects = std::vector<std::vector<int>>;

Rects Changes(const Pixels& changed) {
  std::vector<uint8_t> before(kScreenWidth * kScreenHeight, 3), after = before;
  for (auto [x, y] : changed) after[y * kScreenWidth + x] = 14;
  ChangedRect rects[kMaxChangedRects];
  const int count = FindChangedRects(before.data(), after.data(), rects);
  Rects found;
  for (int i = 0; i < count; ++i)
    found.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
  return found;
}

TEST(PictureChanges, AreBandsOfFollowingRowsAsWideAsTheirChanges) {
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
  EXPECT_EQ(host.picture[200 * kScreenWidth + 100], 9);
  CloseGraph();
}

// Only the rows that may have changed are composed and compared: those the
// drawing wrote and the pointer's old and new ones. The picture handed to
// the host is still the whole composition, after every kind of change.
TEST(PictureChanges, OnlyChangedRowsAreComposedAndThePictureShownIsStillWhole) {
  RecordingHost host;
  UseHost(host);
  int16_t driver = Detect;
  InitGraph(driver, 0, "");
  MouseReset();
  MouseShow();
  ServiceDelay(1);
  static uint8_t tip[4 + 81 * 15];
  const struct {
    const char* what;
    void (*draw)();
  } steps[] = {
      {"a pointer move", [] { MouseSetPos(300, 200); }},
      {"a bar",
       [] {
         SetFillStyle(SolidFill, 4);
         Bar(10, 50, 100, 60);
       }},
      {"a move far down", [] { MouseSetPos(5, 470); }},
      {"a sloped line",
       [] {
         SetColor(14);
         Line(0, 0, 639, 479);
       }},
      {"a pixel under the hidden pointer",
       [] {
         MouseHide();
         PutPixel(6, 471, 2);
         MouseShow();
       }},
      {"text",
       [] {
         SetColor(1);
         OutTextXY(200, 300, "Programy");
       }},
      {"an image taken and put back elsewhere",
       [] {
         GetImage(190, 295, 270, 309, tip);
         PutImage(400, 100, tip, NormalPut);
       }},
      {"the pointer at a corner", [] { MouseSetPos(639, 0); }},
      {"the pointer hidden", [] { MouseHide(); }},
  };
  std::vector<uint8_t> whole(kScreenWidth * kScreenHeight);
  for (const auto& step : steps) {
    step.draw();
    ServiceDelay(1);
    ComposePicture(whole.data());
    EXPECT_EQ(host.picture, whole) << step.what;
  }
  CloseGraph();
}

TEST(PictureChanges, EveryDrawingTellsTheRowsItWrote) {
  RecordingHost host;
  UseHost(host);
  int16_t driver = Detect;
  InitGraph(driver, 0, "");
  EXPECT_EQ(TakeRowsWritten().top, 0) << "a new screen is new everywhere";
  static uint8_t image[4 + 20 * 5];
  const struct {
    const char* what;
    void (*draw)();
    int top, bottom;
  } cases[] = {
      {"a bar", [] { Bar(10, 50, 100, 60); }, 50, 60},
      {"a bar off the bottom", [] { Bar(10, 470, 100, 600); }, 470, 479},
      {"a sloped line", [] { Line(5, 90, 60, 20); }, 20, 90},
      {"a rectangle", [] { Rectangle(5, 200, 60, 230); }, 200, 230},
      {"a pixel", [] { PutPixel(7, 333, 4); }, 333, 333},
      {"text in the built-in font", [] { OutTextXY(0, 400, "R.O.V."); }, 400, 407},
      {"an image",
       [] {
         GetImage(0, 0, 19, 4, image);
         PutImage(30, 440, image, NormalPut);
       },
       440, 444},
  };
  for (const auto& c : cases) {
    (void)TakeRowsWritten();
    c.draw();
    const RowSpan rows = TakeRowsWritten();
    EXPECT_EQ(rows.top, c.top) << c.what;
    EXPECT_EQ(rows.bottom, c.bottom) << c.what;
    EXPECT_TRUE(TakeRowsWritten().Empty()) << c.what << ": taken once";
  }
  CloseGraph();
}

}  // namespace
