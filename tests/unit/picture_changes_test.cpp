/*
 * Checks the way from a drawing to what the host is handed: the rows a drawing reports as written,
 * the bands of changed pixels found in them, and the picture and pointer passed to Present. Most
 * tests install a host with UseHost, open graphics, draw, and let ServiceDelay(1) bring the
 * present whose arguments they then examine. The screen, the pointer and the span of written rows
 * are shared state, so steps inside a test build on the ones before, and each test that opens
 * graphics ends with CloseGraph. The band finder and the pointer's bounds are also tested
 * directly, on data made by hand.
 */
#include "platform/graphics/picture_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/graph.h"
#include "platform/graphics/display.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/pointer_image.h"
#include "platform/mouse.h"
#include "platform/mouse_driver/far_memory.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "platform/mouse_driver/pointer_overlay.h"
#include "platform/seam/service.h"
#include "test_host.h"

namespace {

using Pixels = std::vector<std::pair<int, int>>;
using Rects = std::vector<std::vector<int>>;

// Compares two pictures that differ just at the given pixels, 3 before and 14 after, and returns
// the bands as plain vectors that EXPECT_EQ can compare and print.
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
    // In the merged case columns 10 to 30 give width 21 over rows 5 to 7. In the last case the
    // fourth band starts at row 30 and absorbs rows 40 and 479: columns 0 to 100 make it 101 wide,
    // rows 30 to 479 make it 450 high.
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
  // Lends its clock: NowMicros and SleepUntil must go to the same host, or a sleep would not move
  // the time the services read.
  TestHost base;
  std::vector<uint8_t> picture;
  Rects changed;
  PointerImage pointer{};
  int presents = 0;

  bool OpenDisplay() override { return true; }
  void CloseDisplay() override {}
  void PumpInput() override {}
  void WarpPointer(int, int) override {}
  // Keeps copies, so a test can look at the last present after ServiceDelay has returned; each
  // present replaces the one before, and the count tells whether there was one.
  void Present(const uint8_t* shown, std::span<const ChangedRect> rects,
               const PointerImage& shown_pointer) override {
    pointer = shown_pointer;
    ++presents;
    picture.assign(shown, shown + kScreenWidth * kScreenHeight);
    changed.clear();
    for (const ChangedRect& r : rects) changed.push_back({r.x, r.y, r.width, r.height});
  }
  // No refresh to pace by: the tests count on one ServiceDelay(1) being enough to present a
  // change.
  uint64_t FrameIntervalMicros() override { return 0; }
  uint64_t NowMicros() override { return base.NowMicros(); }
  HostClock LocalClock() override { return base.LocalClock(); }
  void SleepUntil(uint64_t micros) override { base.SleepUntil(micros); }
  void WaitForInput(uint64_t) override {}
  bool ConsoleWrite(std::string_view) override { return true; }
  // Throwing keeps the promise not to return while the test process lives on.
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

// Only the rows the drawing wrote are compared and copied. The picture handed to
// the host, with the pointer laid over it, is still the whole composition,
// after every kind of change.
TEST(PictureChanges, OnlyChangedRowsAreComposedAndThePictureShownIsStillWhole) {
  RecordingHost host;
  UseHost(host);
  int16_t driver = Detect;
  InitGraph(driver, 0, "");
  MouseReset();
  MouseShow();
  ServiceDelay(1);
  // Room for the 81 by 15 pixels GetImage takes below, a byte each, and 4 bytes more. It is static
  // because the steps are plain function pointers, so their lambdas can capture nothing.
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
         // The pointer stands at (5, 470) and its shape reaches from one column left and two rows
         // above, so (6, 471) lies beneath it. Hiding it first makes the write go to the bare
         // screen.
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
  // Nothing is reset between steps, so a row missed after one step stays stale in the host's
  // picture and shows up in the comparison.
  for (const auto& step : steps) {
    step.draw();
    ServiceDelay(1);
    ComposePicture(whole.data());
    std::vector<uint8_t> shown = host.picture;
    // The host's picture comes without the pointer, so it is laid over a copy before comparing
    // with the full composition.
    DrawPointerImage(host.pointer, shown.data());
    EXPECT_EQ(shown, whole) << step.what;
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
  // Both rows are inclusive. The line is drawn upwards, from row 90 to row 20, and must still
  // report 20 as its top.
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
         // Reading rows 0 to 4 must not count as writing: the span expected is that of PutImage
         // alone.
         GetImage(0, 0, 19, 4, image);
         PutImage(30, 440, image, NormalPut);
       },
       440, 444},
  };
  for (const auto& c : cases) {
    (void)TakeRowsWritten();
    // The take just before emptied the span, so what follows belongs to this drawing alone.
    c.draw();
    const RowSpan rows = TakeRowsWritten();
    EXPECT_EQ(rows.top, c.top) << c.what;
    EXPECT_EQ(rows.bottom, c.bottom) << c.what;
    EXPECT_TRUE(TakeRowsWritten().Empty()) << c.what << ": taken once";
  }
  CloseGraph();
}

TEST(PictureChanges, TheHostIsHandedThePictureWithoutThePointerAndThePointerBesideIt) {
  RecordingHost host;
  UseHost(host);
  int16_t driver = Detect;
  InitGraph(driver, 0, "");
  MouseReset();
  MouseShow();
  MouseDeviceMoved(200, 100);
  ServiceDelay(1);
  const std::vector<uint8_t> screen(Framebuffer(), Framebuffer() + kScreenWidth * kScreenHeight);
  EXPECT_EQ(host.picture, screen) << "no arrow in the picture";
  EXPECT_TRUE(host.pointer.visible);
  EXPECT_EQ(host.pointer.x, 200);
  EXPECT_EQ(host.pointer.y, 100);
  EXPECT_EQ(host.pointer.hot_x, 1);
  EXPECT_EQ(host.pointer.hot_y, 2);

  // A bare move is presented, with no band of the picture changed.
  const int presents = host.presents;
  const uint32_t shape = host.pointer.shape_id;
  MouseDeviceMoved(210, 120);
  ServiceDelay(1);
  EXPECT_EQ(host.presents, presents + 1);
  EXPECT_EQ(host.changed, Rects{});
  EXPECT_EQ(host.pointer.x, 210);
  EXPECT_EQ(host.pointer.shape_id, shape) << "the same shape keeps its id";

  // Hidden, it goes once; moved while hidden, nothing shows differently.
  MouseHide();
  ServiceDelay(1);
  EXPECT_FALSE(host.pointer.visible);
  // Counted after the present that removed the pointer, so the move that follows must add none.
  const int hidden = host.presents;
  MouseDeviceMoved(300, 300);
  ServiceDelay(1);
  EXPECT_EQ(host.presents, hidden);

  // A new shape gets a new id.
  MouseShow();
  // Sixteen rows of screen mask, then sixteen of cursor mask; the words not listed are zero.
  const uint16_t masks[32] = {0xFFFF, 0xFFFF, 0x0000, 0x8000};
  Registers regs{};
  regs.AX = kSetPointerShape;
  // The mouse interrupt reads the masks through ES:DX; the zeroed registers leave the hot spot at
  // 0, 0.
  regs.ES = Seg(masks);
  regs.DX = Ofs(masks);
  Intr(kMouseInterrupt, regs);
  ServiceDelay(1);
  EXPECT_NE(host.pointer.shape_id, shape);
  CloseGraph();
}

// The pointer laid over the picture as the driver always did, cut at the edges,
// and the changes a composing host finds.
TEST(PictureChanges, AComposedPictureIsThePictureWithThePointerAsTheDriverDrawsIt) {
  TestHost host;
  UseHost(host);
  int16_t driver = Detect;
  InitGraph(driver, 0, "");
  MouseReset();
  MouseShow();
  SetFillStyle(SolidFill, 3);
  Bar(0, 0, 639, 479);
  ComposedPicture composed;
  ChangedRect changed[kMaxChangedRects];
  // The places cut the arrow at different edges: at (633, 1) it loses one column on the right, 633
  // + 7 being 640, and one row at the top; at (1, 467) it just fits on the left and loses one row
  // at the bottom.
  for (const auto& [x, y] : Pixels{{0, 0}, {320, 240}, {639, 479}, {633, 1}, {1, 467}}) {
    MouseDeviceMoved(x, y);
    MouseGetPos(MouseX, MouseY);
    std::vector<uint8_t> expected(kScreenWidth * kScreenHeight);
    ComposePicture(expected.data());
    composed.Update(Framebuffer(), CurrentPointerImage(), changed);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), composed.picture())) << x << "," << y;
  }
  MouseDeviceMoved(100, 100);
  MouseGetPos(MouseX, MouseY);
  // The composed picture still holds the arrow at (1, 467), so the move changes two separate
  // groups of rows, reported from the top down: 100 - 2 is 98 and 467 - 2 is 465.
  ASSERT_EQ(composed.Update(Framebuffer(), CurrentPointerImage(), changed), 2);
  EXPECT_EQ(changed[0].y, 98) << "the new arrow";
  EXPECT_EQ(changed[1].y, 465) << "the old arrow, cut at the bottom";
  EXPECT_EQ(composed.Update(Framebuffer(), CurrentPointerImage(), changed), 0);
  // With the last picture forgotten there is nothing to compare with, so the same input now counts
  // as changed everywhere.
  composed.Forget();
  ASSERT_EQ(composed.Update(Framebuffer(), CurrentPointerImage(), changed), 1);
  EXPECT_EQ(changed[0].width, kScreenWidth);
  EXPECT_EQ(changed[0].height, kScreenHeight);
  CloseGraph();
}

// Where the arrow's pixels lie about its position: the edges where the
// picture cuts it.
TEST(PictureChanges, TheArrowsPixelsLieFromOneLeftAndTwoAboveToSevenRightAndThirteenBelow) {
  PointerImage arrow{};
  std::copy_n(PointerShapes[0].ScreenMask, kPointerSize, arrow.screen_mask);
  std::copy_n(PointerShapes[0].CursorMask, kPointerSize, arrow.cursor_mask);
  arrow.hot_x = PointerShapes[0].HotSpotX;
  arrow.hot_y = PointerShapes[0].HotSpotY;
  // The bounds are relative to the pointer's position: with the hot spot at 1, 2 the shape's first
  // column lies at -1 and its first row at -2, and the drawn pixels span 9 columns and 16 rows.
  const ChangedRect bounds = PointerShapeBounds(arrow);
  EXPECT_EQ(bounds.x, -1);
  EXPECT_EQ(bounds.y, -2);
  EXPECT_EQ(bounds.x + bounds.width - 1, 7);
  EXPECT_EQ(bounds.y + bounds.height - 1, 13);
}

}  // namespace
