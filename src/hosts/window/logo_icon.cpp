/*
 * Paints the logo into a square pixel buffer, each logo pixel becoming a block of factor x factor,
 * and leaves its clear pixels transparent.
 */
#include "hosts/window/logo_icon.h"

#include "desktop/logo.h"
#include "platform/graphics/display.h"

namespace {

constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint32_t kTransparent = 0x00000000;

}  // namespace

std::vector<uint32_t> LogoIcon(int size) {
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, kTransparent);
  // Fitting the width fits the height as well, so top cannot be negative.
  const int factor = size / kLogoColumns;  // the logo is wider than high
  if (factor == 0) return pixels;
  const int left = (size - kLogoColumns * factor) / 2;
  const int top = (size - kLogoRows * factor) / 2;
  for (int y = 0; y < kLogoRows * factor; ++y)
    for (int x = 0; x < kLogoColumns * factor; ++x)
      if (const int color = LogoPixel(x / factor, y / factor); color != kLogoClear)
        pixels[(top + y) * size + left + x] = kOpaque | Palette[color];
  return pixels;
}
