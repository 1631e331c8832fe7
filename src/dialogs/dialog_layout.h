// The dialogs are laid out relative to the screen's centre: their tables
// hold offsets from (CenterX, CenterY), turned into screen positions here.
#pragma once

#include <cstdint>
#include <string_view>

#include "desktop/geometry.h"

struct Point {
  int16_t x, y;
};

Rect AtCentre(const Rect& r);
Point AtCentre(const Point& p);

// A solid bar over r.
void FillRect(const Rect& r, int16_t color);
// A line from (x1, y1) to (x2, y2).
void DrawRule(const Rect& r, int16_t color);
// The raised box, its red title strip and the white title, all given from the centre.
void DrawDialogFrame(const Rect& frame, const Rect& title_strip, const Point& title_at,
                     std::string_view title);
