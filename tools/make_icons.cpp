// The program's icons: make_icons OUT_DIR SIZE... writes OUT_DIR/rovos-SIZE.png
// for each size, the start button's logo enlarged by the largest whole
// factor that fits, pixel for pixel, centred on a transparent square.
#include <cstdint>
#include <cstdio>
#include <string>

#include "desktop/logo.h"
#include "hosts/window/logo_icon.h"
#include "platform/picture_files/png_writer.h"

namespace {

constexpr int kLargestSize = 1024;

// The size's digits as a number from the logo's width to kLargestSize, or 0.
int ParseSize(const std::string& text) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const int size = std::stoi(text);
  return size >= kLogoColumns && size <= kLargestSize ? size : 0;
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
    if (!WriteRgbaPng(path, LogoIcon(size).data(), size, size)) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
