// make_icons as the build runs it: each icon is the logo the start button
// draws, every pixel of it, enlarged and centred on a transparent square.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/start_button.h"
#include "platform/graph.h"
#include "platform/graphics/display.h"
#include "test_host.h"
#include "tool_output.h"

namespace {

namespace fs = std::filesystem;

constexpr int16_t kFace = 7;  // a colour the logo does not hold
// On a screen of 480 rows GetMaxY() is 479, so the logo's box covers rows 465 to 476 and columns 6
// to 32.
constexpr int kLogoLeft = 6, kLogoTopFromBottom = 14, kLogoWidth = 27, kLogoHeight = 12;

// The logo as DrawLogo paints it on the button's face: transparent where the face shows.
std::vector<Rgba> DrawnLogo() {
  TestHost host;
  UseHost(host);
  int16_t driver = Detect;
  InitGraph(driver, 0, "");
  SetFillStyle(SolidFill, kFace);
  // The whole screen takes the face's colour first, so a pixel DrawLogo leaves alone still reads 7
  // and becomes transparent. A logo pixel of colour 7 would be lost the same way, which is why
  // kFace must stay outside the logo's colours.
  Bar(0, 0, GetMaxX(), GetMaxY());
  DrawLogo();
  std::vector<Rgba> logo;
  for (int y = 0; y < kLogoHeight; ++y)
    for (int x = 0; x < kLogoWidth; ++x) {
      const int16_t colour = GetPixel(kLogoLeft + x, GetMaxY() - kLogoTopFromBottom + y);
      const uint32_t rgb = Palette[colour];
      logo.push_back(colour == kFace
                         ? Rgba{0, 0, 0, 0}
                         : Rgba{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                static_cast<uint8_t>(rgb), 255});
    }
  CloseGraph();
  return logo;
}

class MakeIcons : public ToolOutputTest {
 protected:
  int Run(const std::string& arguments) { return ToolOutputTest::Run(ROVOS_MAKE_ICONS, arguments); }
};

TEST_F(MakeIcons, EachIconIsTheLogoEnlargedByTheLargestWholeFactorAndCentred) {
  struct Case {
    int size, factor;
  };
  // 27 is the logo's own width, the smallest size that holds it; 54 is the first that fits it
  // twice, and 256 / 27 gives 9.
  const Case cases[] = {{27, 1}, {32, 1}, {48, 1}, {54, 2}, {64, 2}, {128, 4}, {256, 9}};
  std::string sizes;
  for (const Case& c : cases) sizes += std::to_string(c.size) + " ";
  ASSERT_EQ(Run(sizes), 0);
  const std::vector<Rgba> logo = DrawnLogo();
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    const RgbaImage icon = ReadRgba(folder / ("rovos-" + std::to_string(c.size) + ".png"));
    ASSERT_EQ(icon.width, c.size);
    ASSERT_EQ(icon.height, c.size);
    // An odd remainder goes to the right and the bottom: size 32 leaves 5 columns, 2 on the left
    // and 3 on the right.
    const int left = (c.size - kLogoWidth * c.factor) / 2;
    const int top = (c.size - kLogoHeight * c.factor) / 2;
    int wrong = 0;
    for (int y = 0; y < c.size; ++y)
      for (int x = 0; x < c.size; ++x) {
        const int lx = x - left, ly = y - top;
        // Checked before dividing: -1 / 2 is 0 in C++, so a pixel just left of the logo would
        // otherwise take its first column.
        const bool inside =
            lx >= 0 && ly >= 0 && lx < kLogoWidth * c.factor && ly < kLogoHeight * c.factor;
        const Rgba expected =
            inside ? logo[(ly / c.factor) * kLogoWidth + lx / c.factor] : Rgba{0, 0, 0, 0};
        wrong += !(icon.pixels[y * c.size + x] == expected);
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(MakeIcons, RefusesASizeTheLogoDoesNotFitOrThatIsNoNumber) {
  // 26 is one column short of the logo's width.
  for (const char* size : {"26", "0", "-32", "32px", "", "100000"}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(Run(std::string("'") + size + "'"), 64);
  }
  EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
