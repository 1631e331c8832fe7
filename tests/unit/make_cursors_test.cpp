// make_cursors as the build runs it: each image is the shell's arrow, each
// pixel of its square enlarged by the factor, black and white where the
// driver draws them and transparent where it keeps the screen.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/mouse.h"

namespace {

namespace fs = std::filesystem;

constexpr int kShapeSize = 16;

struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

struct Image {
  int width = 0, height = 0;
  std::vector<Rgba> pixels;
};

Image ReadRgba(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGBA;
  Image result{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  result.pixels.resize(PNG_IMAGE_SIZE(image) / 4);
  if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) return {};
  return result;
}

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

class MakeCursors : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rovos-cursors-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }

  int Run(const std::string& factors) {
    const std::string command =
        "'" ROVOS_MAKE_CURSORS "' '" + folder.string() + "' " + factors + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path folder;
};

TEST_F(MakeCursors, EachImageIsTheArrowEnlargedByItsFactor) {
  ASSERT_EQ(Run("1 2 3 8"), 0);
  for (const int factor : {1, 2, 3, 8}) {
    SCOPED_TRACE("factor " + std::to_string(factor));
    const Image image = ReadRgba(folder / ("cursor-" + std::to_string(factor) + ".png"));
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
