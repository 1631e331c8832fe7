// The picture's colour indices as the 32-bit pixels of a host's surface.
#pragma once

#include <cstdint>

#include "platform/graphics/picture_changes.h"

// How a surface lays out a pixel: 0xAARRGGBB words (a 32-bit surface's, as
// the drawing benchmark measures), or the bytes R, G, B, A in memory (the
// page's canvas).
enum class PixelOrder { kArgbWords, kRgbaBytes };

// The 16 colours as opaque pixels of one order.
struct PixelPalette {
  uint32_t colour[16];
};
PixelPalette MakePixelPalette(PixelOrder order);

// Writes the area of the 640x480 picture into the same area of pixels, a
// 640x480 surface.
void PictureToPixels(const uint8_t* picture, const PixelPalette& palette, uint32_t* pixels,
                     ChangedRect area);
