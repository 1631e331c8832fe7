// The picture scaled into the window's pixels, without a window: where it
// lies at each window size, and that a changed part writes its own pixels,
// scaled, and nothing else.
#include "hosts/window/scaled_picture.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics/display.h"

namespace {

constexpr uint32_t kUntouched = 0xDEADBEEF;
// Colours told apart by their index alone.
constexpr PixelPalette kColours = {{0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108,
                                    0x109, 0x10A, 0x10B, 0x10C, 0x10D, 0x10E, 0x10F}};

struct Placed {
  int width, height;
  PicturePlacement expected;
};

// Whole factors, centred; smaller than the picture, shrunk keeping its shape.
const Placed kPlacements[] = {
    {640, 480, {0, 0, 640, 480, 1}},      {1000, 700, {180, 110, 640, 480, 1}},
    {1300, 1000, {10, 20, 1280, 960, 2}}, {1920, 1080, {320, 60, 1280, 960, 2}},
    {1920, 1440, {0, 0, 1920, 1440, 3}},  {500, 300, {50, 0, 400, 300, 0}},
    {320, 480, {0, 120, 320, 240, 0}},
};

TEST(ScaledPicture, LiesCentredAtTheLargestWholeFactor) {
  for (const Placed& p : kPlacements) {
    const PicturePlacement at = PlacePicture(p.width, p.height);
    EXPECT_EQ(at.x, p.expected.x) << p.width << "x" << p.height;
    EXPECT_EQ(at.y, p.expected.y) << p.width << "x" << p.height;
    EXPECT_EQ(at.width, p.expected.width) << p.width << "x" << p.height;
    EXPECT_EQ(at.height, p.expected.height) << p.width << "x" << p.height;
    EXPECT_EQ(at.factor, p.expected.factor) << p.width << "x" << p.height;
  }
}

struct Window {
  int width, height;
  std::vector<uint32_t> pixels;
  explicit Window(int w, int h) : width(w), height(h), pixels(std::size_t(w) * h, kUntouched) {}
  PixelTarget Target() {
    return {reinterpret_cast<uint8_t*>(pixels.data()), width * 4, width, height};
  }
  uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// A picture where neighbouring pixels differ, so a pixel out of place shows.
std::vector<uint8_t> Pattern() {
  std::vector<uint8_t> picture(kScreenWidth * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      picture[y * kScreenWidth + x] = uint8_t((x * 7 + y * 3) & 15);
  return picture;
}

// Every window pixel inside `written` shows its picture pixel at the factor,
// every other one is untouched.
void ExpectOnly(const Window& w, const std::vector<uint8_t>& picture, const PicturePlacement& at,
                const ChangedRect& written) {
  int wrong = 0;
  for (int y = 0; y < w.height && wrong < 5; ++y) {
    for (int x = 0; x < w.width && wrong < 5; ++x) {
      const bool inside = x >= written.x && x < written.x + written.width && y >= written.y &&
                          y < written.y + written.height;
      const uint32_t expected =
          inside ? kColours.colour[picture[((y - at.y) / at.factor) * kScreenWidth +
                                           (x - at.x) / at.factor]]
                 : kUntouched;
      if (w.At(x, y) != expected) {
        ADD_FAILURE() << "window pixel (" << x << ", " << y << ") is " << std::hex << w.At(x, y)
                      << ", expected " << expected;
        ++wrong;
      }
    }
  }
}

TEST(ScaledPicture, ASmallChangeWritesOnlyItsOwnPixelsScaled) {
  // The pointer's 16x16 box, at 2x in a letterboxed window.
  const std::vector<uint8_t> picture = Pattern();
  Window w(1300, 1000);
  const PicturePlacement at = PlacePicture(w.width, w.height);
  const ChangedRect out =
      ScaleIntoTarget(picture.data(), ChangedRect{100, 50, 16, 16}, kColours, at, w.Target());
  EXPECT_EQ(out.x, 10 + 200);
  EXPECT_EQ(out.y, 20 + 100);
  EXPECT_EQ(out.width, 32);
  EXPECT_EQ(out.height, 32);
  ExpectOnly(w, picture, at, out);
}

TEST(ScaledPicture, TheWholePictureAtEachFactorLeavesTheBorderAlone) {
  const std::vector<uint8_t> picture = Pattern();
  for (const auto& [width, height] : {std::pair{640, 480}, {1000, 700}, {1920, 1440}}) {
    Window w(width, height);
    const PicturePlacement at = PlacePicture(width, height);
    const ChangedRect out = ScaleIntoTarget(
        picture.data(), ChangedRect{0, 0, kScreenWidth, kScreenHeight}, kColours, at, w.Target());
    EXPECT_EQ(out.x, at.x);
    EXPECT_EQ(out.width, at.width);
    ExpectOnly(w, picture, at, out);
  }
}

TEST(ScaledPicture, ShrunkTheWholePictureIsWrittenInsideItsPlace) {
  const std::vector<uint8_t> picture(kScreenWidth * kScreenHeight, 9);
  Window w(500, 300);
  const PicturePlacement at = PlacePicture(w.width, w.height);
  const ChangedRect out =
      ScaleIntoTarget(picture.data(), ChangedRect{0, 0, 1, 1}, kColours, at, w.Target());
  EXPECT_EQ(out.x, 50);
  EXPECT_EQ(out.width, 400);
  EXPECT_EQ(out.height, 300);
  for (int y = 0; y < w.height; ++y)
    for (int x = 0; x < w.width; ++x)
      ASSERT_EQ(w.At(x, y), x >= 50 && x < 450 ? kColours.colour[9] : kUntouched) << x << ", " << y;
}

}  // namespace
