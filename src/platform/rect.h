// A rectangle of the screen with both corners included, as the shell's
// tables, the graphics operations, the GIF encoder's changed boxes and the
// tests give them; 16-bit, as the shell's coordinates are. The bands a host
// copies (ChangedRect, graphics/picture_changes.h) count a width and a
// height instead, on purpose: a row of that width is what is copied.
#pragma once

#include <cstdint>

struct Rect {
  int16_t x1, y1, x2, y2;

  constexpr bool Contains(int x, int y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }
  // x1 > x2 or y1 > y2: no pixel at all.
  constexpr bool Empty() const { return x1 > x2 || y1 > y2; }
};

// A rectangle worked out in int arithmetic that stays within 16 bits.
constexpr Rect RectOf(int x1, int y1, int x2, int y2) {
  return {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
          static_cast<int16_t>(y2)};
}
