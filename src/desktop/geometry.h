// Points, and the inclusive screen rectangles (platform/rect.h) placed from an
// origin, for the tables of panels, entries and hit areas.
#pragma once

#include <cstdint>

#include "platform/mouse.h"
#include "platform/rect.h"

struct Point {
  int16_t x, y;
};

// A table's rectangle or point, given from origin (the screen's centre, its
// bottom-right corner, where a menu opened), on the screen.
constexpr Rect Offset(const Rect& r, Point origin) {
  return {static_cast<int16_t>(origin.x + r.x1), static_cast<int16_t>(origin.y + r.y1),
          static_cast<int16_t>(origin.x + r.x2), static_cast<int16_t>(origin.y + r.y2)};
}
constexpr Point Offset(Point p, Point origin) {
  return {static_cast<int16_t>(origin.x + p.x), static_cast<int16_t>(origin.y + p.y)};
}

// The pointer as last read lies in r.
inline bool MouseIn(const Rect& r) {
  return MouseInRect(r.x1, r.y1, r.x2, r.y2);
}
