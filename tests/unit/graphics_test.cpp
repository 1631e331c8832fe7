/*
 * Draws with the graphics calls and reads the screen back pixel by pixel, so each test states
 * exactly which pixels may change. The fixture opens a screen of one background colour, and
 * Drawn() lists what no longer has it. Fill style, drawing colour and text style are shared by all
 * drawing calls, so a test sets them before it draws, unless the defaults are what it checks. The
 * mouse pointer appears only in the output of ComposePicture, and the small font test opens its
 * own screens to compare two renderings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "cyan_screen.h"
#include "platform/graph.h"
#include "platform/graphics/display.h"
#include "platform/graphics/small_font.h"
#include "platform/mouse.h"
#include "shell_harness.h"
#include "test_files.h"
#include "test_host.h"

namespace {

class Graphics : public ::testing::Test {
 protected:
  void SetUp() override {
    // A known background that no test draws in.
    OpenCyanScreen(host);
  }
  void TearDown() override { CloseGraph(); }

  // The pixels that are not the background colour.
  static std::vector<std::pair<int, int>> Drawn() {
    // Pixels are collected row by row and from left to right, so an expected list must be in that
    // order too, whichever way the shape was drawn. A pixel painted in the background colour is
    // not seen.
    std::vector<std::pair<int, int>> drawn;
    for (int y = 0; y <= GetMaxY(); ++y)
      for (int x = 0; x <= GetMaxX(); ++x)
        if (GetPixel(x, y) != kCyanScreen) drawn.emplace_back(x, y);
    return drawn;
  }

  TestHost host;
};

using Points = std::vector<std::pair<int, int>>;

TEST_F(Graphics, InitGraphSetsTheStateTheShellReliesOn) {
  EXPECT_EQ(GetMaxX(), 639);
  EXPECT_EQ(GetMaxY(), 479);
  int16_t driver = Detect;
  // The screen is already open and cyan here, so a 0 afterwards shows that this second call
  // cleared it.
  InitGraph(driver, 0, "");
  EXPECT_EQ(GetPixel(100, 100), 0) << "entering graphics clears the screen";
  // Nothing is set before these three calls, so the pixels show the state InitGraph itself leaves.
  Bar(0, 0, 0, 0);
  Line(1, 0, 1, 0);
  OutTextXY(8, 0, "I");
  EXPECT_EQ(GetPixel(0, 0), 15) << "solid fill in colour 15";
  EXPECT_EQ(GetPixel(1, 0), 15) << "drawing colour 15";
  // The default style is the 8x8 font at size 1: nothing below row 7 or beyond its cell.
  bool inside_cell = false, outside_cell = false;
  // The area is 16 by 16 with the letter's cell, columns 8 to 15 and rows 0 to 7, in its top-left
  // quarter. Text at size 2 would spill into the rest.
  for (int y = 0; y < 16; ++y)
    for (int x = 8; x < 24; ++x)
      if (GetPixel(x, y) == 15) (x < 16 && y < 8 ? inside_cell : outside_cell) = true;
  EXPECT_TRUE(inside_cell);
  EXPECT_FALSE(outside_cell);
}

TEST_F(Graphics, PrimitivesSetExactlyTheirPixels) {
  struct Case {
    const char* what;
    void (*draw)();
    Points expected;
  };
  // Clipping keeps the visible part without moving it: Rectangle(-1, -1, 1, 1) loses its left and
  // top sides, and of the right side x = 1 and the bottom side y = 1 three pixels remain: (1, 0),
  // (0, 1) and (1, 1).
  const Case cases[] = {
      {"Bar of one pixel", [] { Bar(5, 6, 5, 6); }, {{5, 6}}},
      {"Rectangle 3x3 leaves the centre",
       [] { Rectangle(10, 10, 12, 12); },
       {{10, 10}, {11, 10}, {12, 10}, {10, 11}, {12, 11}, {10, 12}, {11, 12}, {12, 12}}},
      {"Line includes both ends", [] { Line(20, 5, 22, 5); }, {{20, 5}, {21, 5}, {22, 5}}},
      {"Line drawn backwards", [] { Line(3, 9, 3, 7); }, {{3, 7}, {3, 8}, {3, 9}}},
      {"Bar past the top-left corner is clipped",
       [] { Bar(-3, -3, 1, 1); },
       {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"Bar past the bottom-right corner is clipped",
       [] { Bar(638, 478, 700, 500); },
       {{638, 478}, {639, 478}, {638, 479}, {639, 479}}},
      {"Line off the screen draws nothing", [] { Line(-10, -1, 700, -1); }, {}},
      {"PutPixel off the screen draws nothing", [] { PutPixel(640, 0, 1); }, {}},
      {"Rectangle around the screen's edge draws only its visible sides",
       [] { Rectangle(-1, -1, 1, 1); },
       {{1, 0}, {0, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    // The framework calls SetUp once per test, so it is repeated here to wipe the previous case.
    // The styles come after it because opening the screen sets them anew.
    SetUp();
    SetFillStyle(SolidFill, 1);
    SetColor(1);
    c.draw();
    EXPECT_EQ(Drawn(), c.expected) << c.what;
  }
}

TEST_F(Graphics, AColourBeyondFifteenDrawsWithItsLowFourBits) {
  // 100 is 0x64, whose low four bits are 4. -1 has all its bits set and so shows as 15.
  const struct {
    int16_t color;
    int16_t shown;
  } cases[] = {{16, 0}, {17, 1}, {31, 15}, {100, 4}, {-1, 15}};
  for (const auto& c : cases) {
    // Bar, Line and PutPixel take their colour by three different routes, so each gets a pixel of
    // its own.
    SetFillStyle(SolidFill, c.color);
    Bar(0, 0, 0, 0);
    SetColor(c.color);
    Line(1, 0, 1, 0);
    PutPixel(2, 0, c.color);
    EXPECT_EQ(GetPixel(0, 0), c.shown) << "Bar in " << c.color;
    EXPECT_EQ(GetPixel(1, 0), c.shown) << "Line in " << c.color;
    EXPECT_EQ(GetPixel(2, 0), c.shown) << "PutPixel in " << c.color;
  }
}

TEST_F(Graphics, PutImageRestoresWhatGetImageSaved) {
  // The colours run from 0 to 15 and then on to 3, zigzagging over rows 50 to 56, so all sixteen
  // values pass through the saved image.
  for (int x = 0; x < 20; ++x) PutPixel(100 + x, 50 + x % 7, x % 16);
  std::vector<uint8_t> saved(ImageSize(20, 10));
  std::vector<int16_t> before;
  for (int y = 50; y < 60; ++y)
    for (int x = 100; x < 120; ++x) before.push_back(GetPixel(x, y));
  // ImageSize above was given a width and height, but GetImage takes inclusive corners: 100 to 119
  // is 20 columns and 50 to 59 is 10 rows.
  GetImage(100, 50, 119, 59, saved.data());
  SetFillStyle(SolidFill, 12);
  // The bar reaches beyond the saved rectangle on all sides, so a PutImage that wrote one column
  // too many would show at x = 99 or 120.
  Bar(90, 40, 130, 70);
  PutImage(100, 50, saved.data(), NormalPut);
  std::vector<int16_t> after;
  for (int y = 50; y < 60; ++y)
    for (int x = 100; x < 120; ++x) after.push_back(GetPixel(x, y));
  EXPECT_EQ(after, before);
  EXPECT_EQ(GetPixel(99, 50), 12) << "only the saved rectangle is written back";
  EXPECT_EQ(GetPixel(120, 59), 12);
}

TEST_F(Graphics, GetImageNeverCapturesThePointer) {
  MouseReset();
  MouseShow();
  MouseSetPos(200, 200);
  std::vector<uint8_t> picture(640 * 480);
  ComposePicture(picture.data());
  // The arrow's hot spot is its column 1, row 2, a black pixel, so the pointer's own position
  // shows 0. Without this check the test could pass with no pointer there at all.
  ASSERT_EQ(picture[200 * 640 + 200], 0) << "the pointer shows in the picture";
  std::vector<uint8_t> saved(ImageSize(16, 16));
  GetImage(192, 192, 207, 207, saved.data());
  // The first four bytes are skipped, and each one after them is compared as a pixel.
  for (std::size_t i = 4; i < saved.size(); ++i) ASSERT_EQ(saved[i], kCyanScreen);
  MouseHide();
}

TEST_F(Graphics, TextPutsOnlyGlyphPixelsAndLeavesTheBackground) {
  SetColor(0);
  SetTextStyle(DefaultFont, HorizDir, 2);
  OutTextXY(50, 50, "8");
  int set = 0;
  for (const auto& [x, y] : Drawn()) {
    // The 8x8 cell doubled is 16 by 16, so it covers 50 to 65 both ways.
    EXPECT_TRUE(x >= 50 && x < 66 && y >= 50 && y < 66) << x << "," << y;
    EXPECT_EQ(GetPixel(x, y), 0);
    ++set;
  }
  EXPECT_GT(set, 0);
  // All 256 pixels set would mean a solid block and not a glyph.
  EXPECT_LT(set, 16 * 16);
}

TEST(SmallFontFile, WithoutLittChrSmallFontTextIsTheDefaultFontAtSizeOne) {
  // Drawn once with the 8x8 font at size 1 and once as SmallFont with no font file.
  auto render = [](bool small_font) {
    // Each rendering has its own host and opens and closes the graphics, so the two start from the
    // same state.
    TestHost host;
    UseHost(host);
    int16_t driver = Detect;
    InitGraph(driver, 0, "");
    SetColor(15);
    if (small_font)
      SetTextStyle(SmallFont, HorizDir, 4);
    else
      SetTextStyle(DefaultFont, HorizDir, 1);
    OutTextXY(10, 10, "Hlavna ponuka");
    std::vector<int16_t> pixels;
    // The 13 letters of 8 pixels end at x = 113, well inside the compared area.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x) pixels.push_back(GetPixel(x, y));
    CloseGraph();
    return pixels;
  };
  const TemporaryCurrentFolder current("rovos-no-font");
  const std::filesystem::path& folder = current.path();
  EXPECT_EQ(render(true), render(false));
  // A damaged file counts as missing.
  { std::ofstream(folder / "LITT.CHR") << "not a font"; }
  EXPECT_EQ(render(true), render(false));
  // A font file named in another case is found, as DOS would find it.
  std::filesystem::remove(folder / "LITT.CHR");
  std::filesystem::copy_file(ROVOS_LITT_CHR, folder / "litt.chr");
  EXPECT_NE(render(true), render(false));
}

}  // namespace
