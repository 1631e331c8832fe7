// An inclusive screen rectangle, for the tables of panels, entries and hit areas.
#pragma once

#include <cstdint>

#include "platform/mouse.h"

struct Rect {
  int16_t x1, y1, x2, y2;
};

// The pointer as last read lies in r.
inline bool MouseIn(const Rect& r) {
  return MouseInRect(r.x1, r.y1, r.x2, r.y2);
}
