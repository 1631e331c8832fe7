// The program's icons: make_icons OUT_DIR SIZE... writes OUT_DIR/rovos-SIZE.png
// for each size, the start button's logo enlarged by the largest whole
// factor that fits, pixel for pixel, centred on a transparent square.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/logo.h"
#include "platform/display.h"
#include "platform/picture_files/png_writer.h"

namespace {

constexpr int kLargestSize = 1024;
constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint32_t kTransparent = 0x00000000;

// The size's digits as a number from the logo's width to kLargestSize, or 0.
int ParseSize(const std::string& text) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const int size = std::stoi(text);
  return size >= kLogoColumns && size <= kLargestSize ? size : 0;
}

std::vector<uint32_t> Icon(int size) {
  const int factor = size / kLogoColumns;  // the logo is wider than high
  const int left = (size - kLogoColumns * factor) / 2;
  const int top = (size - kLogoRows * factor) / 2;
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, kTransparent);
  for (int y = 0; y < kLogoRows * factor; ++y)
    for (int x = 0; x < kLogoColumns * factor; ++x)
      if (const int color = LogoPixel(x / factor, y / factor); color != kLogoClear)
        pixels[(top + y) * size + left + x] = kOpaque | Palette[color];
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icons OUT_DIR SIZE...\n");
    return 64;
  }
  const std::string folder = argv[1];
  for (int i = 2; i < argc; ++i) {
    const int size = ParseSize(argv[i]);
    if (size == 0) {
      std::fprintf(stderr, "make_icons: size %s is not a whole number from %d to %d\n", argv[i],
                   kLogoColumns, kLargestSize);
      return 64;
    }
    const std::string path = folder + "/rovos-" + std::to_string(size) + ".png";
    if (!WriteRgbaPng(path, Icon(size).data(), size, size)) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
