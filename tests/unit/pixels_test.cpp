/*
 * Checks the turning of colour numbers into 32-bit pixels: first the palette for each channel
 * order, then that converting one area of a picture leaves the pixels around it alone.
 */
#include "platform/graphics/pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(Pixels, EachSurfaceGetsTheColourInItsOwnOrder) {
  const PixelPalette words = MakePixelPalette(PixelOrder::kArgbWords);
  const PixelPalette bytes = MakePixelPalette(PixelOrder::kRgbaBytes);
  EXPECT_EQ(words.colour[0], 0xFF000000u);
  EXPECT_EQ(words.colour[9], 0xFF5555FFu);
  EXPECT_EQ(words.colour[6], 0xFFAA5500u);
  // In memory the canvas reads red, green, blue, alpha.
  const uint8_t brown[4] = {0xAA, 0x55, 0x00, 0xFF};
  uint8_t laid_out[4];
  // Compared as bytes because the order in memory is what counts: on a little-endian machine this
  // colour is the word 0xFF0055AA.
  std::memcpy(laid_out, &bytes.colour[6], sizeof laid_out);
  EXPECT_EQ(std::memcmp(laid_out, brown, sizeof brown), 0);
}

TEST(Pixels, OnlyTheAreaIsWritten) {
  std::vector<uint8_t> picture(kScreenWidth * kScreenHeight, 15);
  // Zero marks a pixel as unwritten, since colour 15 converts to 0xFFFFFFFF.
  std::vector<uint32_t> pixels(picture.size(), 0);
  const PixelPalette palette = MakePixelPalette(PixelOrder::kArgbWords);
  PictureToPixels(picture.data(), palette, pixels.data(), ChangedRect{10, 20, 3, 2});
  int written = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (pixels[y * kScreenWidth + x] != 0) {
        ++written;
        EXPECT_TRUE(x >= 10 && x < 13 && y >= 20 && y < 22) << x << "," << y;
      }
  // The area is 3 wide and 2 high. The check in the loop catches strays outside it, this count the
  // pixels missed inside.
  EXPECT_EQ(written, 6);
  EXPECT_EQ(pixels[20 * kScreenWidth + 10], 0xFFFFFFFFu);
}

}  // namespace
