/*
 * Narrows one box over two pictures of a byte a pixel, row by row, so that it ends around every
 * difference.
 */
#include "picture_files/changed_box.h"

#include <algorithm>
#include <cstring>

bool FindChangedBox(const uint8_t* a, const uint8_t* b, int width, int height, Rect& box) {
  int left = width, top = height, right = -1, bottom = -1;
  const std::size_t row_bytes = static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y) {
    const uint8_t* ra = a + y * row_bytes;
    const uint8_t* rb = b + y * row_bytes;
    // Most rows of a frame are as they were: one comparison passes them.
    if (std::memcmp(ra, rb, row_bytes) == 0) continue;
    // The rows are known to differ, so both scans stop within them.
    int x = 0;
    while (ra[x] == rb[x]) ++x;
    int last = width - 1;
    while (ra[last] == rb[last]) --last;
    left = std::min(left, x);
    right = std::max(right, last);
    top = std::min(top, y);
    bottom = y;
  }
  // Equal pictures leave right at -1; box then holds nothing usable.
  box = RectOf(left, top, right, bottom);
  return right >= 0;
}
