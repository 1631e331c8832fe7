/*
 * Scales a picture of one byte a pixel into 32-bit pixels. PlacePicture first works out the
 * rectangle and the factor for a target's size; ScaleIntoTarget then repeats pixels by that
 * factor, or samples the picture through Shrink when it is 0. The loops do not clip, so the
 * placement must be made for the size of the target drawn on.
 */
#include "hosts/window/scaled_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/display.h"

namespace {

uint32_t* Row(const PixelTarget& target, int y) {
  return reinterpret_cast<uint32_t*>(target.pixels + std::ptrdiff_t(y) * target.pitch);
}

// The picture pixel under the middle of target pixel t of n, in a picture of size.
int Nearest(int t, int n, int size) {
  // This is (t + 0.5) * size / n in whole numbers, rounded down: for n 320 and size 640, t 0 gives
  // 1 and t 319 gives 639, still inside the picture.
  return (2 * t + 1) * size / (2 * n);
}

// Nearest sampling of the whole picture into a smaller rectangle.
ChangedRect Shrink(const uint8_t* picture, const PixelPalette& colours, const PicturePlacement& at,
                   const PixelTarget& target) {
  for (int ty = 0; ty < at.height; ++ty) {
    const uint8_t* from = picture + Nearest(ty, at.height, kScreenHeight) * kScreenWidth;
    uint32_t* to = Row(target, at.y + ty) + at.x;
    for (int tx = 0; tx < at.width; ++tx)
      to[tx] = colours.colour[from[Nearest(tx, at.width, kScreenWidth)] & 15];
  }
  return {at.x, at.y, at.width, at.height};
}

}  // namespace

PicturePlacement PlacePicture(int width, int height) {
  const int factor = std::min(width / kScreenWidth, height / kScreenHeight);
  int w = kScreenWidth * factor, h = kScreenHeight * factor;
  if (factor < 1) {
    // The aspects are compared by cross-multiplying: for 320 x 400, 153600 <= 256000, so the width
    // limits and h is 240.
    if (width * kScreenHeight <= height * kScreenWidth) {
      w = width;
      h = width * kScreenHeight / kScreenWidth;
    } else {
      h = height;
      w = height * kScreenWidth / kScreenHeight;
    }
    // A very thin target rounds one side down to 0: 1 x 480 gives h = 480 / 640 = 0, raised to 1
    // here.
    w = std::max(w, 1);
    h = std::max(h, 1);
  }
  return {(width - w) / 2, (height - h) / 2, w, h, factor};
}

ChangedRect ScaleIntoTarget(const uint8_t* picture, const ChangedRect& part,
                            const PixelPalette& colours, const PicturePlacement& at,
                            const PixelTarget& target) {
  if (at.factor < 1) return Shrink(picture, colours, at, target);
  const int f = at.factor;
  const ChangedRect out{at.x + part.x * f, at.y + part.y * f, part.width * f, part.height * f};
  for (int y = part.y; y < part.y + part.height; ++y) {
    const uint8_t* from = picture + y * kScreenWidth + part.x;
    const int top = at.y + y * f;
    uint32_t* to = Row(target, top) + out.x;
    for (int x = 0; x < part.width; ++x) {
      const uint32_t colour = colours.colour[from[x] & 15];
      for (int k = 0; k < f; ++k) *to++ = colour;
    }
    // The other rows of a picture row are copies of its first.
    for (int k = 1; k < f; ++k)
      std::memcpy(Row(target, top + k) + out.x, Row(target, top) + out.x,
                  std::size_t(out.width) * sizeof(uint32_t));
  }
  return out;
}
