/*
 * A rectangle by position and size, and a limit of four.
 */
#pragma once
struct ChangedRect {
  int x, y, width, height;
};
inline constexpr int kMaxChangedRects = 4;
