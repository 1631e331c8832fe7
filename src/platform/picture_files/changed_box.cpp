/*
 * Compares the pictures row by row, widening the box to each differing row's outermost changed
 * pixels.
 */
#include "platform/picture_files/changed_box.h"

#include <algorithm>
#include <cstring>

bool FindChangedBox(const uint8_t* a, const uint8_t* b, int width, int height, ChangedBox& box) {
  // Starts inside out: the first differing row sets every edge, and right stays -1 if none
  // differs.
  box = {width, height, -1, -1};
  const std::size_t row_bytes = static_cast<std::size_t>(width);
  for (int y = 0; y < height; ++y) {
    const uint8_t* ra = a + y * row_bytes;
    const uint8_t* rb = b + y * row_bytes;
    // Most rows of a frame are as they were: one comparison passes them.
    if (std::memcmp(ra, rb, row_bytes) == 0) continue;
    // Neither scan needs a bound, since memcmp found a difference in this row.
    int x = 0;
    while (ra[x] == rb[x]) ++x;
    int last = width - 1;
    while (ra[last] == rb[last]) --last;
    box.left = std::min(box.left, x);
    box.right = std::max(box.right, last);
    box.top = std::min(box.top, y);
    box.bottom = y;
  }
  return box.right >= 0;
}
