/*
 * Draws the pieces of the desktop, from the logo and buttons to the whole taskbar, on a plain cyan
 * screen and reads the pixels back against colours worked out by hand. The fixture opens the
 * screen before a test and closes it afterwards, and a test that needs a fresh one in the middle
 * calls SetUp again. Besides pixels, most tests check which colour and fill a procedure leaves
 * set. That check paints two pixels in the top left corner, so it comes after the pixels have been
 * compared.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "cyan_screen.h"
#include "desktop/bevel.h"
#include "desktop/push_buttons.h"
#include "desktop/start_button.h"
#include "desktop/taskbar.h"
#include "platform/graph.h"

namespace {

constexpr int16_t kBackground = kCyanScreen;

// Drawing procedures straight onto a cyan screen, with no shell around them.
class Furniture : public ::testing::Test {
 protected:
  void SetUp() override { OpenCyanScreen(host); }
  void TearDown() override { CloseGraph(); }

  // Both corners are included and the pixels come row by row, without their positions. Two areas
  // of the same size therefore compare equal wherever they lie, which the tests of moved labels
  // and repainting rely on.
  static std::vector<int16_t> Rect(int x1, int y1, int x2, int y2) {
    std::vector<int16_t> pixels;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) pixels.push_back(GetPixel(x, y));
    return pixels;
  }

  // The colour and fill a procedure left behind, read back by drawing with them.
  static std::pair<int16_t, int16_t> LeftColourAndFill() {
    // A line of one pixel takes the current colour and a bar of one pixel the current fill. Both
    // paint over what stood at (0, 0) and (1, 0).
    Line(0, 0, 0, 0);
    Bar(1, 0, 1, 0);
    return {GetPixel(0, 0), GetPixel(1, 0)};
  }

  TestHost host;
};

// The logo, one row a y from MaxY-14, one character an x from 6 to 32.
constexpr std::string_view kLogoMap[12] = {
    "99999......................", "999999.....................", "999999888888888............",
    "1111198EEEEEEEE888.........", "1111198EEEEEEEEEEE888......", "1111198EEEEEEEEEEE4440.....",
    "1111118EEEEEEE80000000.....", "11111100EEEEEEEEEEEEEEEEEE0", "111111..00EEEEEEEEEEEEEE00.",
    "111111....00EEEEEEEEE000...", "00000.......00EEEE000......", "..............0000.........",
};

TEST_F(Furniture, LogoMatchesItsMapAtEveryPosition) {
  DrawLogo();
  int counts[16] = {};
  for (int row = 0; row < 12; ++row)
    for (int col = 0; col < 27; ++col) {
      // A dot is bare background and the other characters are hexadecimal colours: '9' gives 9,
      // and 'E' gives 'E' - 'A' + 10 = 14.
      const char c = kLogoMap[row][col];
      const int expected = c == '.' ? kBackground : (c <= '9' ? c - '0' : c - 'A' + 10);
      if (c != '.') ++counts[expected];
      EXPECT_EQ(GetPixel(6 + col, GetMaxY() - 14 + row), expected)
          << "x " << 6 + col << " row " << row;
    }
  // These totals count the map and not the screen, so they catch a slip in typing the map. They
  // add up to 198, which with 126 dots makes the 12 x 27 cells.
  EXPECT_EQ(counts[0], 34);
  EXPECT_EQ(counts[1], 39);
  EXPECT_EQ(counts[4], 3);
  EXPECT_EQ(counts[8], 20);
  EXPECT_EQ(counts[9], 20);
  EXPECT_EQ(counts[14], 82);
  EXPECT_EQ(LeftColourAndFill(), std::make_pair(int16_t{15}, kBackground)) << "no setting changes";
}

TEST_F(Furniture, PushButtonsHaveTheirEdgesCornersAndFace) {
  // State 1 is lit from the top left and state 2 swaps the two edge colours, so the button looks
  // sunken.
  const struct {
    int16_t state;
    int16_t top_left, bottom_right;  // edge colours
  } cases[] = {{1, 15, 0}, {2, 0, 15}};
  for (const auto& c : cases) {
    // A fresh screen for each state, or pixels left by state 1 could satisfy the checks on state
    // 2.
    SetUp();
    DrawOkButton(100, 200, c.state);
    // The button spans 46 x 18 pixels. The top row and left column run their full length, while
    // the bottom row starts at x 101 and the right column at y 201. The corners where two edges
    // meet, (145, 200) and (100, 217), thus belong to the top left colour.
    for (int x = 100; x <= 145; ++x) EXPECT_EQ(GetPixel(x, 200), c.top_left) << "top row, x " << x;
    for (int y = 200; y <= 217; ++y)
      EXPECT_EQ(GetPixel(100, y), c.top_left) << "left column, y " << y;
    for (int x = 101; x <= 145; ++x)
      EXPECT_EQ(GetPixel(x, 217), c.bottom_right) << "bottom, x " << x;
    for (int y = 201; y <= 217; ++y)
      EXPECT_EQ(GetPixel(145, y), c.bottom_right) << "right, y " << y;
    // The face is grey but for the black label.
    for (int16_t pixel : Rect(101, 201, 144, 216)) EXPECT_TRUE(pixel == 7 || pixel == 0);
    EXPECT_EQ(GetPixel(99, 199), kBackground) << "nothing outside the button";
    EXPECT_EQ(GetPixel(146, 218), kBackground);
    // Unlike the logo, a button leaves its own settings behind: black from the label and grey from
    // the face.
    EXPECT_EQ(LeftColourAndFill(), std::make_pair(int16_t{0}, int16_t{7}));
  }
}

TEST_F(Furniture, PressingAButtonMovesItsLabelOnePixel) {
  for (auto draw : {DrawOkButton, DrawCancelButton}) {
    SetUp();
    draw(100, 200, 1);
    // One column and one row short of the face, so that the same area moved by one pixel still
    // lies within the edges.
    const std::vector<int16_t> up = Rect(101, 201, 143, 215);
    draw(100, 200, 2);
    // Pressed over raised: the face bar erased the old label, and the new one sits one lower right.
    EXPECT_EQ(Rect(102, 202, 144, 216), up);
  }
}

TEST_F(Furniture, OtherStatesDrawNothingAndChangeNoSetting) {
  // Colours 5 and 6 differ from the 0 and 7 that a drawn button leaves, so a setting changed by
  // mistake would show.
  SetColor(5);
  SetFillStyle(SolidFill, 6);
  for (int16_t state : {0, 3, -1, 100}) {
    DrawOkButton(100, 200, state);
    DrawCancelButton(100, 200, state);
    DrawStartButton(state);
  }
  // The area takes in both push buttons and the Start button in the bottom left corner. ASSERT
  // stops at the first wrong pixel instead of reporting thousands.
  for (int16_t pixel : Rect(0, 190, 200, 479)) ASSERT_EQ(pixel, kBackground);
  EXPECT_EQ(LeftColourAndFill(), std::make_pair(int16_t{5}, int16_t{6}));
}

TEST_F(Furniture, ArrowGlyphUsesItsOwnColourAndKeepsTheCurrentOne) {
  SetColor(4);
  DrawArrowGlyph(10, 20, 1);
  constexpr std::string_view kArrow[5] = {"X..", "XX.", "XXX", "XX.", "X.."};
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 3; ++col)
      EXPECT_EQ(GetPixel(10 + col, 20 + row), kArrow[row][col] == 'X' ? 1 : kBackground);
  // Just the colour is checked here; the test says nothing of the fill.
  EXPECT_EQ(LeftColourAndFill().first, 4);
}

TEST_F(Furniture, TaskbarRowsColumnsAndTray) {
  DrawTaskbar();
  const int max_x = GetMaxX(), max_y = GetMaxY();
  EXPECT_EQ(GetPixel(0, max_y - 19), 15);
  EXPECT_EQ(GetPixel(max_x, max_y - 19), 15);
  EXPECT_EQ(GetPixel(300, max_y - 20), kBackground) << "the desktop above is untouched";
  for (int x = 0; x <= max_x; ++x)
    for (int y : {max_y - 18, max_y - 17, max_y - 1, max_y})
      ASSERT_EQ(GetPixel(x, y), 7) << x << "," << y;
  // Plain grey columns between the elements, over the rows of the button and tray.
  for (int y = max_y - 16; y <= max_y - 2; ++y) {
    // The columns lie on both sides of each element: the button fills x 4 to 46, the groove 50 and
    // 51, and the tray max_x - 50 to max_x - 3.
    for (int x : {0, 3, 47, 49, 52, max_x - 51, max_x - 2, max_x}) EXPECT_EQ(GetPixel(x, y), 7);
    EXPECT_EQ(GetPixel(50, y), 8);
    EXPECT_EQ(GetPixel(51, y), 15);
  }
  // Dark at the top and left, white at the bottom and right: the tray is sunken, the reverse of a
  // raised button.
  EXPECT_EQ(GetPixel(max_x - 3, max_y - 16), 8) << "tray top-right";
  EXPECT_EQ(GetPixel(max_x - 50, max_y - 2), 8) << "tray bottom-left";
  EXPECT_EQ(GetPixel(max_x - 3, max_y - 2), 15) << "tray bottom-right";
  EXPECT_EQ(GetPixel(max_x - 20, max_y - 9), 7) << "tray face";
  EXPECT_EQ(LeftColourAndFill(), std::make_pair(int16_t{15}, int16_t{7}));
}

TEST_F(Furniture, StartButtonStates) {
  const int max_y = GetMaxY();
  DrawStartButton(kButtonRaised);
  // Kept for the end of the test, where a button drawn over a pressed one must match this one,
  // drawn over bare cyan.
  const std::vector<int16_t> raised = Rect(4, max_y - 16, 46, max_y - 2);
  EXPECT_EQ(GetPixel(4, max_y - 16), 15);
  EXPECT_EQ(GetPixel(46, max_y - 16), 15) << "top-right corner takes the top edge";
  EXPECT_EQ(GetPixel(4, max_y - 2), 15) << "bottom-left corner too";
  EXPECT_EQ(GetPixel(46, max_y - 2), 0);
  // The first pixel of the logo's map, and below it the black one at the far right of the map's
  // eighth row.
  EXPECT_EQ(GetPixel(6, max_y - 14), 9);
  EXPECT_EQ(GetPixel(32, max_y - 7), 0);
  // Size 3 leaves the label black within its box, x 24 to 45.
  bool label = false;
  // The search starts at x 33 because the logo reaches x 32 with black pixels of its own, and it
  // stops before the black right edge at x 46.
  for (int y = max_y - 15; y <= max_y - 3; ++y)
    for (int x = 33; x <= 45; ++x) label |= GetPixel(x, y) == 0;
  EXPECT_TRUE(label);
  EXPECT_EQ(LeftColourAndFill(), std::make_pair(int16_t{0}, int16_t{7}));

  DrawStartButton(kButtonPressed);
  EXPECT_EQ(GetPixel(4, max_y - 16), 0);
  EXPECT_EQ(GetPixel(46, max_y - 16), 0);
  EXPECT_EQ(GetPixel(46, max_y - 2), 15);
  // The logo keeps its place when pressed, where the label of a push button moves by one pixel.
  EXPECT_EQ(GetPixel(6, max_y - 14), 9) << "the logo stays";
  DrawStartButton(kButtonRaised);
  EXPECT_EQ(Rect(4, max_y - 16, 46, max_y - 2), raised) << "every pixel is repainted";
}

TEST_F(Furniture, BevelLeavesTheFaceAsFill) {
  // Three by three is the smallest bevel with a face, here one pixel of colour 8. Read in rows,
  // the top right and bottom left corners both take 15, the top left colour.
  Bevel(10, 10, 12, 12, 15, 0, 8);
  EXPECT_EQ(Rect(10, 10, 12, 12), (std::vector<int16_t>{15, 15, 15, 15, 8, 0, 15, 0, 0}));
  EXPECT_EQ(LeftColourAndFill().second, 8);
}

}  // namespace
