/*
 * Converts colour indices to 32-bit pixels through a 16-entry table, so the pixel order is decided
 * when the table is built, not per pixel.
 */
#include "platform/graphics/pixels.h"

#include "platform/graphics/display.h"

PixelPalette MakePixelPalette(PixelOrder order) {
  PixelPalette palette;
  for (int i = 0; i < 16; ++i) {
    // Palette[6], 0xAA5500, becomes 0xFFAA5500 here and 0xFF0055AA in rgba_bytes: red and blue
    // trade places.
    const uint32_t argb = 0xFF000000u | Palette[i];
    // Bytes R, G, B, A are the little-endian word 0xAABBGGRR.
    const uint32_t rgba_bytes = (argb & 0xFF00FF00u) | (argb & 0xFF) << 16 | (argb >> 16 & 0xFF);
    palette.colour[i] = order == PixelOrder::kArgbWords ? argb : rgba_bytes;
  }
  return palette;
}

// The area is not clipped, so it must lie inside the picture.
void PictureToPixels(const uint8_t* picture, const PixelPalette& palette, uint32_t* pixels,
                     ChangedRect area) {
  for (int y = area.y; y < area.y + area.height; ++y) {
    const uint8_t* from = picture + y * kScreenWidth + area.x;
    uint32_t* to = pixels + y * kScreenWidth + area.x;
    // The mask keeps the lookup within the table: index 17 reads colour 1.
    for (int x = 0; x < area.width; ++x) to[x] = palette.colour[from[x] & 15];
  }
}
