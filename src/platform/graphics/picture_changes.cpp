#include "platform/graphics/picture_changes.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/display.h"

namespace {

// Widens a band to take in row y's changes from column left to right.
void TakeIn(ChangedRect& band, int left, int right, int y) {
  const int band_right = std::max(band.x + band.width, right);
  band.x = std::min(band.x, left);
  band.width = band_right - band.x;
  band.height = y + 1 - band.y;
}

RowSpan rows_written = kAllRows;

static_assert(kScreenWidth % 8 == 0, "a row is whole eights of pixels");

bool SameEight(const uint8_t* a, const uint8_t* b) {
  uint64_t x = 0, y = 0;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x == y;
}

}  // namespace

void RowSpan::TakeIn(int from, int to) {
  from = std::max(from, 0);
  to = std::min(to, kScreenHeight - 1);
  if (to < from) return;
  top = std::min(top, from);
  bottom = std::max(bottom, to);
}

void NoteRowsWritten(int top, int bottom) {
  rows_written.TakeIn(top, bottom);
}

RowSpan TakeRowsWritten() {
  const RowSpan taken = rows_written;
  rows_written = RowSpan{};
  return taken;
}

int FindChangedRects(const uint8_t* before, const uint8_t* after,
                     ChangedRect (&rects)[kMaxChangedRects]) {
  return FindChangedRects(before, after, kAllRows, rects);
}

int FindChangedRects(const uint8_t* before, const uint8_t* after, const RowSpan& rows,
                     ChangedRect (&rects)[kMaxChangedRects]) {
  int count = 0;
  for (int y = std::max(rows.top, 0); y <= std::min(rows.bottom, kScreenHeight - 1); ++y) {
    const uint8_t* was = before + y * kScreenWidth;
    const uint8_t* is = after + y * kScreenWidth;
    if (std::memcmp(was, is, kScreenWidth) == 0) continue;
    // The row differs somewhere: its edges are sought eight pixels at a time.
    int left = 0, right = kScreenWidth;
    while (SameEight(was + left, is + left)) left += 8;
    while (was[left] == is[left]) ++left;
    while (right - 8 >= left && SameEight(was + right - 8, is + right - 8)) right -= 8;
    while (was[right - 1] == is[right - 1]) --right;
    ChangedRect* last = count > 0 ? &rects[count - 1] : nullptr;
    // A band goes on while its rows follow each other; out of bands, the
    // last one grows to take in the rest.
    if (last != nullptr && (last->y + last->height == y || count == kMaxChangedRects)) {
      TakeIn(*last, left, right, y);
    } else {
      rects[count++] = ChangedRect{left, y, right - left, 1};
    }
  }
  return count;
}
