// The page's cursor images: make_cursors OUT_DIR FACTOR... writes
// OUT_DIR/cursor-FACTOR.png for each factor, the shell's arrow with every
// pixel of its 16x16 square enlarged to FACTOR x FACTOR, black and white
// where it draws, transparent where it keeps the screen. Its hot spot is
// the arrow's, scaled by the factor, which the page gives with the image.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "hosts/window/system_cursor.h"
#include "picture_files/png_writer.h"
#include "platform/arrow_shape.h"
#include "platform/graphics/pointer_image.h"

namespace {

constexpr int kLargestFactor = 16;

// The factor's digits as a number from 1 to kLargestFactor, or 0.
int ParseFactor(const std::string& text) {
  if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const int factor = std::stoi(text);
  return factor >= 1 && factor <= kLargestFactor ? factor : 0;
}

// The arrow as the driver has it after a reset, shown.
PointerImage Arrow() {
  PointerImage arrow{};
  std::copy(std::begin(kArrowShape.ScreenMask), std::end(kArrowShape.ScreenMask),
            std::begin(arrow.screen_mask));
  std::copy(std::begin(kArrowShape.CursorMask), std::end(kArrowShape.CursorMask),
            std::begin(arrow.cursor_mask));
  arrow.hot_x = kArrowShape.HotSpotX;
  arrow.hot_y = kArrowShape.HotSpotY;
  arrow.visible = true;
  return arrow;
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
    // The window's cursor of the arrow, the same pixels at the same factor.
    const std::vector<uint32_t> image = CursorPixels(Arrow(), factor);
    if (image.empty()) {
      std::fprintf(stderr, "make_cursors: the arrow has a pixel that inverts the screen\n");
      return 1;
    }
    const std::string path = folder + "/cursor-" + std::to_string(factor) + ".png";
    const int side = kPointerSize * factor;
    if (!WriteRgbaPng(path, image.data(), side, side)) {
      std::fprintf(stderr, "make_cursors: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
