// Finds the shell's picture in a screenshot of a whole desktop, where the
// window lies wherever the compositor put it: by its top row, the desktop's
// colour from edge to edge while no menu or dialog reaches it.
//
//   find_picture SHOT.ppm RRGGBB
//
// Prints "X Y FACTOR", the picture's top left corner and its whole factor;
// exit code 1 when no picture is found, 2 when the file cannot be read.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SHOT.ppm RRGGBB\n", argv[0]);
    return 2;
  }
  const unsigned long desktop = std::strtoul(argv[2], nullptr, 16);
  std::ifstream in(argv[1], std::ios::binary);
  std::string magic;
  int width = 0, height = 0, max = 0;
  in >> magic >> width >> height >> max;
  in.get();
  if (!in || magic != "P6" || max != 255 || width <= 0 || height <= 0) return 2;
  std::vector<unsigned char> rgb(std::size_t(width) * std::size_t(height) * 3);
  if (!in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()))) return 2;
  const auto in_desktop = [&](int x, int y) {
    const unsigned char* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
    return (unsigned long)(p[0] << 16 | p[1] << 8 | p[2]) == desktop;
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width;) {
      if (!in_desktop(x, y)) {
        ++x;
        continue;
      }
      int end = x;
      while (end < width && in_desktop(end, y)) ++end;
      const int run = end - x;
      if (run >= kWidth && run % kWidth == 0) {
        const int factor = run / kWidth;
        std::printf("%d %d %d\n", x, y, factor);
        return 0;
      }
      x = end;
    }
  }
  return 1;
}
