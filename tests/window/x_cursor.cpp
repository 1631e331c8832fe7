// The X server's cursor, read back through XFixes, for the real-window
// tests: what it is, and the window's picture with it laid over, as the
// user sees it (a copy of a window never holds the cursor).
//
//   x_cursor facts                  "WIDTH HEIGHT XHOT YHOT X Y" of the cursor
//                                   and where its hot spot is on the screen
//   x_cursor save FILE.ppm          its pixels over magenta (FF00FF) where clear
//   x_cursor lay WINDOW IN.ppm OUT.ppm
//                                   IN, a copy of WINDOW (an id, or root),
//                                   with the cursor laid over where it shows
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Ppm {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

bool ReadPpm(const char* path, Ppm& ppm) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  int max = 0;
  const bool ok = std::fscanf(f, "P6 %d %d %d", &ppm.width, &ppm.height, &max) == 3 && max == 255 &&
                  std::fgetc(f) != EOF;
  if (ok) {
    ppm.rgb.resize(std::size_t(ppm.width) * std::size_t(ppm.height) * 3);
    if (std::fread(ppm.rgb.data(), 1, ppm.rgb.size(), f) != ppm.rgb.size()) ppm.rgb.clear();
  }
  std::fclose(f);
  return ok && !ppm.rgb.empty();
}

bool WritePpm(const char* path, const Ppm& ppm) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", ppm.width, ppm.height);
  const bool ok = std::fwrite(ppm.rgb.data(), 1, ppm.rgb.size(), f) == ppm.rgb.size();
  return std::fclose(f) == 0 && ok;
}

// Lays the cursor's pixel (premultiplied ARGB in a long) over an RGB pixel.
void Lay(unsigned long argb, unsigned char* rgb) {
  const unsigned a = (argb >> 24) & 0xFF;
  for (int c = 0; c < 3; ++c) {
    const unsigned cursor = (argb >> (16 - 8 * c)) & 0xFF;
    rgb[c] = static_cast<unsigned char>(cursor + rgb[c] * (255 - a) / 255);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "facts" && argc == 2) || (mode == "save" && argc == 3) ||
        (mode == "lay" && argc == 5))) {
    std::fprintf(stderr, "usage: x_cursor facts | save FILE.ppm | lay WINDOW IN.ppm OUT.ppm\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x_cursor: no X display\n");
    return 1;
  }
  int event_base = 0, error_base = 0;
  XFixesCursorImage* cursor = XFixesQueryExtension(display, &event_base, &error_base)
                                  ? XFixesGetCursorImage(display)
                                  : nullptr;
  if (cursor == nullptr) {
    std::fprintf(stderr, "x_cursor: the X server tells no cursor\n");
    return 1;
  }
  int rc = 0;
  if (mode == "facts") {
    std::printf("%d %d %d %d %d %d\n", cursor->width, cursor->height, cursor->xhot, cursor->yhot,
                cursor->x, cursor->y);
  } else if (mode == "save") {
    Ppm ppm{cursor->width, cursor->height, {}};
    ppm.rgb.assign(std::size_t(ppm.width) * std::size_t(ppm.height) * 3, 0);
    for (std::size_t i = 0; i < std::size_t(ppm.width) * std::size_t(ppm.height); ++i) {
      unsigned char* rgb = &ppm.rgb[i * 3];
      rgb[0] = 0xFF, rgb[1] = 0x00, rgb[2] = 0xFF;
      Lay(cursor->pixels[i], rgb);
    }
    rc = WritePpm(argv[2], ppm) ? 0 : 1;
  } else {
    Ppm ppm;
    const Window window = std::strcmp(argv[2], "root") == 0 ? DefaultRootWindow(display)
                                                            : std::strtoul(argv[2], nullptr, 0);
    int wx = 0, wy = 0;
    Window child = 0;
    if (!ReadPpm(argv[3], ppm) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &wx, &wy,
                               &child)) {
      std::fprintf(stderr, "x_cursor: %s or window %s cannot be read\n", argv[3], argv[2]);
      XFree(cursor);
      return 1;
    }
    const int left = cursor->x - cursor->xhot - wx, top = cursor->y - cursor->yhot - wy;
    for (int y = 0; y < cursor->height; ++y)
      for (int x = 0; x < cursor->width; ++x) {
        const int px = left + x, py = top + y;
        if (px < 0 || py < 0 || px >= ppm.width || py >= ppm.height) continue;
        Lay(cursor->pixels[std::size_t(y) * cursor->width + std::size_t(x)],
            &ppm.rgb[(std::size_t(py) * std::size_t(ppm.width) + std::size_t(px)) * 3]);
      }
    rc = WritePpm(argv[4], ppm) ? 0 : 1;
  }
  XFree(cursor);
  XCloseDisplay(display);
  return rc;
}
