/*
 * Plays the host's part by reporting moves and buttons through the MouseDevice calls, then checks
 * what the shell's calls and interrupt 0x33 return. Reports and polls are kept apart: a button
 * change waits until a poll takes it and then holds for a millisecond, while moves alone are taken
 * at once. Time is host.now_micros, which stands still unless a test advances it, so a test that
 * expects the next change must add 1000 first. The pointer itself is seen only through Picture(),
 * for the framebuffer never contains it.
 */
#include "platform/mouse.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "cyan_screen.h"
#include "platform/graph.h"
#include "platform/graphics/display.h"
#include "platform/mouse_driver/far_memory.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "platform/mouse_driver/pointer_overlay.h"

namespace {

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenCyanScreen(host);
    MouseReset();
  }
  void TearDown() override { CloseGraph(); }

  // Returns the screen with the pointer on it, one palette index per byte, so pixel (x, y) is at y
  // * 640 + x.
  std::vector<uint8_t> Picture() {
    std::vector<uint8_t> picture(640 * 480);
    ComposePicture(picture.data());
    return picture;
  }

  TestHost host;
};

TEST_F(Mouse, InRectIsInclusiveAndTestsTheLastPositionRead) {
  const struct {
    int16_t x, y;
    bool inside;
  } cases[] = {{10, 10, true}, {20, 20, true},  {10, 20, true}, {20, 10, true}, {15, 15, true},
               {9, 15, false}, {21, 15, false}, {15, 9, false}, {15, 21, false}};
  for (const auto& c : cases) {
    MouseDeviceMoved(c.x, c.y);
    // MouseInRect tests the globals MouseX and MouseY, which this call fills. That is why the end
    // of the test can set them by hand without any device.
    MouseGetPos(MouseX, MouseY);
    EXPECT_EQ(MouseInRect(10, 10, 20, 20), c.inside) << c.x << "," << c.y;
    // The device moving on changes nothing until the next MouseGetPos.
    MouseDeviceMoved(300, 300);
    EXPECT_EQ(MouseInRect(10, 10, 20, 20), c.inside) << c.x << "," << c.y;
  }
  MouseX = MouseY = 15;
  EXPECT_FALSE(MouseInRect(20, 10, 10, 20)) << "x1 > x2 is never hit";
  EXPECT_FALSE(MouseInRect(10, 20, 20, 10)) << "y1 > y2 is never hit";
}

TEST_F(Mouse, PositionIsClampedToTheScreenAndSetPosIsReportedNext) {
  // Each axis is limited separately: -5 becomes 0 and 900 becomes 479, the last row.
  MouseDeviceMoved(-5, 900);
  MouseGetPos(MouseX, MouseY);
  EXPECT_EQ(MouseX, 0);
  EXPECT_EQ(MouseY, 479);
  MouseSetPos(100, 120);
  MouseGetPos(MouseX, MouseY);
  EXPECT_EQ(MouseX, 100);
  EXPECT_EQ(MouseY, 120);
  EXPECT_EQ(host.warped_x, 100) << "the host's pointer follows ours";
  EXPECT_EQ(host.warped_y, 120);
}

TEST_F(Mouse, ButtonsReportLevels) {
  const struct {
    uint8_t held;
    bool left, right;
  } cases[] = {{0, false, false},
               {kLeftButton, true, false},
               {kRightButton, false, true},
               {kLeftButton | kRightButton, true, true}};
  for (const auto& c : cases) {
    // Each change stays a millisecond before the next is taken.
    host.now_micros += 1000;
    MouseDeviceButtons(c.held);
    EXPECT_EQ(LeftButtonDown(), c.left) << int(c.held);
    EXPECT_EQ(RightButtonDown(), c.right) << int(c.held);
    EXPECT_EQ(LeftButtonDown(), c.left) << "asking again gives the same level";
  }
}

TEST_F(Mouse, VisibilityCountsHidesAndShows) {
  // The results follow a counter that a show can't raise above 0, with the pointer visible only at
  // 0. Reset leaves it at -1, two shows bring it to 0, two hides to -2, and the next show only to
  // -1, so the pointer stays hidden until one more.
  EXPECT_FALSE(PointerVisible()) << "reset hides the pointer";
  MouseShow();
  EXPECT_TRUE(PointerVisible());
  MouseShow();
  EXPECT_TRUE(PointerVisible()) << "a show on a visible pointer changes nothing";
  MouseHide();
  EXPECT_FALSE(PointerVisible()) << "so one hide hides it";
  MouseHide();
  MouseShow();
  EXPECT_FALSE(PointerVisible()) << "two hides need two shows";
  MouseShow();
  EXPECT_TRUE(PointerVisible());
}

// The shape as the user sees it over a cyan screen: F white, 0 black, . cyan.
constexpr std::string_view kArrow[16] = {
    "F...............", "FF..............", "F0F.............", "F00F............",
    "F000F...........", "F0000F..........", "F00000F.........", "F000000F........",
    "F0000FFFF.......", "F0000F..........", "F0FF0F..........", "FF.F.0F.........",
    "F...F0F.........", "....F00F........", ".....F.F........", ".....FFF........",
};

TEST_F(Mouse, ShapeZeroIsDrawnOverThePictureWithItsHotSpot) {
  MouseShow();
  SetPointerShape(0);
  MouseSetPos(319, 239);
  const std::vector<uint8_t> picture = Picture();
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 16; ++col) {
      const char c = kArrow[row][col];
      // The shape's corner falls at (318, 237) for a pointer at (319, 239), so the hot spot is
      // column 1, row 2. A dot in the shape lets the screen's colour through.
      const int expected = c == 'F' ? 15 : c == '0' ? 0 : kCyanScreen;
      EXPECT_EQ(picture[(237 + row) * 640 + 318 + col], expected)
          << "row " << row << " col " << col;
    }
  EXPECT_EQ(GetPixel(319, 239), kCyanScreen) << "the framebuffer never holds the pointer";
}

TEST_F(Mouse, PointerIsClippedAtTheScreenEdge) {
  MouseShow();
  // With the corner at (638, 477) just two columns and three rows of the shape are on the screen.
  // Writing the rest without clipping would run past the end of the picture.
  MouseSetPos(639, 479);
  const std::vector<uint8_t> picture = Picture();
  EXPECT_EQ(picture[477 * 640 + 638], 15) << "the tip is still drawn";
  EXPECT_EQ(picture[479 * 640 + 639], 0);
}

// The first 16 words are ANDed with the screen and the last 16 XORed onto the result, with bit 15
// as the leftmost pixel. In rows 0 and 1, 0x3FFF clears the two left pixels and 0xC000 sets them
// to white; 0xFFFF with 0 leaves the screen as it is.
TEST_F(Mouse, SetShapeReadsTheMasksItsFarAddressNames) {
  // A solid 2x2 white block with its hot spot at its top-left pixel.
  static const uint16_t masks[32] = {0x3FFF, 0x3FFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                     0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                     0xC000, 0xC000, 0,      0,      0,      0,      0,      0,
                                     0,      0,      0,      0,      0,      0,      0,      0};
  MouseShow();
  MouseSetPos(50, 60);
  Registers regs{};
  // Function 9 sets the pointer's shape: BX and CX are the hot spot, and ES:DX is the address of
  // the masks.
  regs.AX = 9;
  regs.BX = 0;
  regs.CX = 0;
  regs.ES = Seg(masks);
  regs.DX = Ofs(masks);
  // 32 words of 2 bytes are 64 bytes. The address is checked first, because the interrupt has only
  // the segment and offset to find the masks by.
  ASSERT_EQ(FarPointer(regs.ES, regs.DX, 64), masks);
  Intr(0x33, regs);
  const std::vector<uint8_t> picture = Picture();
  EXPECT_EQ(picture[60 * 640 + 50], 15);
  EXPECT_EQ(picture[61 * 640 + 51], 15);
  EXPECT_EQ(picture[60 * 640 + 52], kCyanScreen);
  EXPECT_EQ(picture[62 * 640 + 50], kCyanScreen);
  // (49, 58) was the arrow's corner for a pointer at (50, 60), a white pixel before the change.
  EXPECT_EQ(picture[58 * 640 + 49], kCyanScreen) << "the arrow is gone";
}

TEST_F(Mouse, ButtonQueryCountsPressesAndClearsThem) {
  MouseDeviceMoved(30, 40);
  MouseDeviceButtons(kLeftButton);
  host.now_micros += 1000;
  // This poll takes the first press, so it no longer counts in the query below, which finds only
  // the second press, made at (50, 60).
  LeftButtonDown();
  MouseDeviceButtons(0);
  host.now_micros += 1000;
  LeftButtonDown();
  MouseDeviceMoved(50, 60);
  MouseDeviceButtons(kLeftButton);
  Registers regs{};
  // Function 5 reports on the button that BX names, 0 being the left one. The answer comes back in
  // the same registers, so both must be loaded again before the next call.
  regs.AX = 5;
  regs.BX = 0;
  Intr(0x33, regs);
  EXPECT_EQ(regs.AX & 1, 1);
  EXPECT_EQ(regs.BX, 1) << "the press since the last query";
  EXPECT_EQ(regs.CX, 50);
  EXPECT_EQ(regs.DX, 60);
  regs.AX = 5;
  regs.BX = 0;
  Intr(0x33, regs);
  EXPECT_EQ(regs.BX, 0) << "the count was cleared";
}

// What one poll of the shell returns: the position and the buttons held.
struct Seen {
  int x, y;
  uint8_t held;
  bool operator==(const Seen&) const = default;
};

Seen Poll() {
  MouseGetPos(MouseX, MouseY);
  // MouseGetPos leaves the buttons in MouseRegs.BX, so this is valid only straight after that
  // call.
  return {MouseX, MouseY, static_cast<uint8_t>(MouseRegs.BX)};
}

// A click that came whole between two polls, as every host may report one
// (a tap, a wait that woke for the press, a replay's one moment): the polls
// see the press, where it was made, for a millisecond, then the release and
// what came after it.
TEST_F(Mouse, AQuickClickBetweenTwoPollsIsSeenHeldThenLetGo) {
  Poll();
  MouseDeviceMoved(100, 100);
  MouseDeviceButtons(kLeftButton);
  MouseDeviceMoved(120, 130);
  MouseDeviceButtons(0);
  MouseDeviceMoved(140, 150);
  MouseDeviceButtons(kRightButton);
  // The position belongs to the button change: although the device has moved on to (140, 150), the
  // poll reports the place of the press.
  const Seen press{100, 100, kLeftButton};
  EXPECT_EQ(Poll(), press);
  // The poll that saw it may end one loop; the next loop asks again.
  host.now_micros += 999;
  // Only 999 microseconds have passed since the press was first seen, so it still holds; one more
  // makes the full millisecond and lets the release through.
  EXPECT_EQ(Poll(), press);
  EXPECT_TRUE(LeftButtonDown());
  host.now_micros += 1;
  EXPECT_EQ(Poll(), (Seen{120, 130, 0})) << "the release, where it was made";
  host.now_micros += 1000;
  EXPECT_EQ(Poll(), (Seen{140, 150, kRightButton}));
  host.now_micros += 1000;
  EXPECT_EQ(Poll(), (Seen{140, 150, kRightButton})) << "nothing more came";
}

TEST_F(Mouse, AChangeWaitsForAPollEvenWhenItsMillisecondIsLongPast) {
  MouseDeviceButtons(kLeftButton);
  host.now_micros += 50'000;  // a Delay: the shell does not poll meanwhile
  MouseDeviceButtons(0);
  host.now_micros += 50'000;
  // The hold is counted from the poll that first sees a change and not from when it was made. So
  // 100 milliseconds after the press it is still reported, and the release needs another 1000
  // microseconds.
  EXPECT_TRUE(LeftButtonDown()) << "the press made during the Delay";
  host.now_micros += 1000;
  EXPECT_FALSE(LeftButtonDown());
}

TEST_F(Mouse, MovesAloneAreTakenAtOnceAndAFloodOfClicksIsNeverLost) {
  MouseDeviceMoved(10, 10);
  MouseDeviceMoved(20, 20);
  // With no button change between them the two moves merge, and (10, 10) is never reported.
  EXPECT_EQ(Poll(), (Seen{20, 20, 0}));
  // Far more clicks than the driver keeps between two polls.
  for (int i = 0; i < 100; ++i) {
    MouseDeviceButtons(kLeftButton);
    MouseDeviceButtons(0);
  }
  MouseDeviceMoved(30, 30);
  int polls = 0;
  // Each round adds a millisecond so that the next change may be taken. Changes may be dropped on
  // the way, but the final state, no button at (30, 30), has to come. The limit of 1000 turns an
  // endless wait into a failure.
  while (Poll() != Seen{30, 30, 0} && polls < 1000) {
    host.now_micros += 1000;
    ++polls;
  }
  EXPECT_LT(polls, 1000) << "the last report is reached";
}

}  // namespace
