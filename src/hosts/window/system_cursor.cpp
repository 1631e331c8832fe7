#include "hosts/window/system_cursor.h"

#include "platform/graphics/display.h"

namespace {

constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kOpaque = 0xFF000000;

bool InvertsAPixel(const PointerImage& pointer) {
  for (int row = 0; row < kPointerSize; ++row)
    if (pointer.screen_mask[row] & pointer.cursor_mask[row]) return true;
  return false;
}

// Whether every pixel the shape changes lies on the picture: where it
// crosses an edge the picture cuts it, which a cursor would not.
bool WhollyInside(const PointerImage& pointer) {
  const ChangedRect r = PointerShapeBounds(pointer);
  return pointer.x + r.x >= 0 && pointer.y + r.y >= 0 &&
         pointer.x + r.x + r.width <= kScreenWidth && pointer.y + r.y + r.height <= kScreenHeight;
}

}  // namespace

PointerChoice ChoosePointer(const PointerImage& pointer, const PointerSituation& situation) {
  if (!situation.over_picture) return {true, SystemCursor::kOrdinary};
  if (situation.factor < 1 || !situation.cursor_at_output_pixels || !situation.positions_agree)
    return {true, SystemCursor::kNone};
  // Hidden, the shell shows nothing: no cursor, nothing drawn.
  if (!pointer.visible) return {false, SystemCursor::kNone};
  if (InvertsAPixel(pointer) || !WhollyInside(pointer)) return {true, SystemCursor::kNone};
  return {false, SystemCursor::kArrow};
}

std::vector<uint32_t> CursorPixels(const PointerImage& pointer, int factor) {
  if (factor < 1 || InvertsAPixel(pointer)) return {};
  const int size = kPointerSize * factor;
  std::vector<uint32_t> pixels(std::size_t(size) * std::size_t(size), kClear);
  for (int row = 0; row < kPointerSize; ++row)
    for (int col = 0; col < kPointerSize; ++col) {
      const uint16_t bit = static_cast<uint16_t>(0x8000 >> col);
      const bool kept = (pointer.screen_mask[row] & bit) != 0;
      const bool white = (pointer.cursor_mask[row] & bit) != 0;
      if (kept && !white) continue;
      // Black is colour 0 and white colour 15, as the drawn arrow shows them.
      const uint32_t colour = kOpaque | Palette[white ? 15 : 0];
      for (int y = row * factor; y < (row + 1) * factor; ++y)
        for (int x = col * factor; x < (col + 1) * factor; ++x)
          pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)] = colour;
    }
  return pixels;
}
