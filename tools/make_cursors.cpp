// The page's cursor images: make_cursors OUT_DIR FACTOR... writes
// OUT_DIR/cursor-FACTOR.png for each factor, the shell's arrow with every
// pixel of its 16x16 square enlarged to FACTOR x FACTOR, black and white
// where it draws, transparent where it keeps the screen. Its hot spot is
// the arrow's, scaled by the factor, which the page gives with the image.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "picture_files/png_writer.h"
#include "platform/arrow_shape.h"

namespace {

constexpr int kShapeSize = 16;
constexpr int kLargestFactor = 16;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kClear = 0x00000000u;

// The factor's digits as a number from 1 to kLargestFactor, or 0.
int ParseFactor(const std::string& text) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const int factor = std::stoi(text);
  return factor >= 1 && factor <= kLargestFactor ? factor : 0;
}

// The arrow at factor as 0xAARRGGBB, row by row. An image has no pixel
// that inverts the screen: the arrow has none, and a shape with one is
// refused (empty).
std::vector<uint32_t> ArrowImage(int factor) {
  const int side = kShapeSize * factor;
  std::vector<uint32_t> pixels(static_cast<std::size_t>(side) * side);
  for (int row = 0; row < kShapeSize; ++row)
    for (int col = 0; col < kShapeSize; ++col) {
      const auto bit = static_cast<uint16_t>(0x8000 >> col);
      const bool keep = (kArrowShape.ScreenMask[row] & bit) != 0;
      const bool invert = (kArrowShape.CursorMask[row] & bit) != 0;
      if (keep && invert) return {};
      const uint32_t colour = keep ? kClear : invert ? kWhite : kBlack;
      for (int y = row * factor; y < (row + 1) * factor; ++y)
        for (int x = col * factor; x < (col + 1) * factor; ++x)
          pixels[static_cast<std::size_t>(y) * side + x] = colour;
    }
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_cursors OUT_DIR FACTOR...\n");
    return 64;
  }
  const std::string folder = argv[1];
  for (int i = 2; i < argc; ++i) {
    const int factor = ParseFactor(argv[i]);
    if (factor == 0) {
      std::fprintf(stderr, "make_cursors: factor %s is not a whole number from 1 to %d\n", argv[i],
                   kLargestFactor);
      return 64;
    }
    const std::vector<uint32_t> image = ArrowImage(factor);
    if (image.empty()) {
      std::fprintf(stderr, "make_cursors: the arrow has a pixel that inverts the screen\n");
      return 1;
    }
    const std::string path = folder + "/cursor-" + std::to_string(factor) + ".png";
    const int side = kShapeSize * factor;
    if (!WriteRgbaPng(path, image.data(), side, side)) {
      std::fprintf(stderr, "make_cursors: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
