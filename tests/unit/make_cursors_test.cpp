// make_cursors as the build runs it: each image is the shell's arrow, each
// pixel of its square enlarged by the factor, black and white where the
// driver draws them and transparent where it keeps the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/mouse.h"
#include "tool_output.h"

namespace {

namespace fs = std::filesystem;

constexpr int kShapeSize = 16;

// The arrow's pixel as the driver lays it over the screen: AND with the
// screen mask, then XOR with the cursor mask; kept, it is transparent.
Rgba ArrowPixel(int row, int col) {
  const PointerShape& arrow = PointerShapes[0];
  const auto bit = static_cast<uint16_t>(0x8000 >> col);
  const bool keep = (arrow.ScreenMask[row] & bit) != 0;
  const bool invert = (arrow.CursorMask[row] & bit) != 0;
  if (keep) return {0, 0, 0, 0};
  return invert ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
}

class MakeCursors : public ToolOutputTest {
 protected:
  int Run(const std::string& arguments) {
    return ToolOutputTest::Run(ROVOS_MAKE_CURSORS, arguments);
  }
};

TEST_F(MakeCursors, EachImageIsTheArrowEnlargedByItsFactor) {
  ASSERT_EQ(Run("1 2 3 8"), 0);
  for (const int factor : {1, 2, 3, 8}) {
    SCOPED_TRACE("factor " + std::to_string(factor));
    const RgbaImage image = ReadRgba(folder / ("cursor-" + std::to_string(factor) + ".png"));
    ASSERT_EQ(image.width, kShapeSize * factor);
    ASSERT_EQ(image.height, kShapeSize * factor);
    int wrong = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        wrong += !(image.pixels[y * image.width + x] == ArrowPixel(y / factor, x / factor));
    EXPECT_EQ(wrong, 0);
  }
  // The tip is the top left pixel, white; the hot spot's pixel below it black.
  EXPECT_EQ(ArrowPixel(0, 0), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(ArrowPixel(PointerShapes[0].HotSpotY, PointerShapes[0].HotSpotX), (Rgba{0, 0, 0, 255}));
}

TEST_F(MakeCursors, RefusesAFactorThatIsNoWholeNumberFromOneToSixteen) {
  for (const char* factor : {"0", "17", "-2", "2x", "", "100"}) {
    SCOPED_TRACE(factor);
    EXPECT_EQ(Run(std::string("'") + factor + "'"), 64);
  }
  EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
