// The program's icons: make_icons OUT_DIR SIZE... writes OUT_DIR/rovos-SIZE.png
// for each size, the start button's logo enlarged by the largest whole
// factor that fits, pixel for pixel, centred on a transparent square.
// make_icons FILE.ico SIZE... writes one Windows icon file holding every
// size instead, each as a PNG image within it.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "desktop/logo.h"
#include "hosts/window/logo_icon.h"
#include "picture_files/png_writer.h"

namespace {

constexpr int kLargestSize = 1024;

// The size's digits as a number from the logo's width to kLargestSize, or 0.
int ParseSize(const std::string& text) {
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
    return 0;
  const int size = std::stoi(text);
  return size >= kLogoColumns && size <= kLargestSize ? size : 0;
}

// The icon file's header and directory come before the images, in the
// order of the sizes given.
constexpr std::size_t kIconHeaderSize = 6;
constexpr std::size_t kIconEntrySize = 16;
// The directory stores sizes in a byte, 256 as 0.
constexpr int kSizeOfZero = 256;

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool WriteIcoFile(const std::string& path, const std::vector<int>& sizes) {
  std::vector<std::vector<uint8_t>> images;
  for (int size : sizes) {
    const std::string part = path + "." + std::to_string(size) + ".png";
    if (!WriteRgbaPng(part, LogoIcon(size).data(), size, size)) return false;
    std::ifstream in(part, std::ios::binary);
    images.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    std::remove(part.c_str());
  }
  std::vector<uint8_t> ico;
  PutLittleEndian(ico, 0, 2);  // reserved
  PutLittleEndian(ico, 1, 2);  // an icon, not a cursor
  PutLittleEndian(ico, static_cast<uint32_t>(sizes.size()), 2);
  std::size_t offset = kIconHeaderSize + kIconEntrySize * sizes.size();
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const int side = sizes[i] >= kSizeOfZero ? 0 : sizes[i];
    PutLittleEndian(ico, static_cast<uint32_t>(side), 1);
    PutLittleEndian(ico, static_cast<uint32_t>(side), 1);
    PutLittleEndian(ico, 0, 2);   // no palette
    PutLittleEndian(ico, 1, 2);   // planes
    PutLittleEndian(ico, 32, 2);  // bits a pixel
    PutLittleEndian(ico, static_cast<uint32_t>(images[i].size()), 4);
    PutLittleEndian(ico, static_cast<uint32_t>(offset), 4);
    offset += images[i].size();
  }
  for (const std::vector<uint8_t>& image : images)
    ico.insert(ico.end(), image.begin(), image.end());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icons OUT_DIR SIZE... | make_icons FILE.ico SIZE...\n");
    return 64;
  }
  const std::string folder = argv[1];
  const bool ico = folder.size() > 4 && folder.substr(folder.size() - 4) == ".ico";
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) {
    const int size = ParseSize(argv[i]);
    if (size == 0 || (ico && size > kSizeOfZero)) {
      std::fprintf(stderr, "make_icons: size %s is not a whole number from %d to %d\n", argv[i],
                   kLogoColumns, ico ? kSizeOfZero : kLargestSize);
      return 64;
    }
    sizes.push_back(size);
    if (ico) continue;
    const std::string path = folder + "/rovos-" + std::to_string(size) + ".png";
    if (!WriteRgbaPng(path, LogoIcon(size).data(), size, size)) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  if (ico && !WriteIcoFile(folder, sizes)) {
    std::fprintf(stderr, "make_icons: cannot write %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
