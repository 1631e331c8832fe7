// What changed between two pictures, as a few bands of rows: each band is a
// run of changed rows, as wide as the changes in it reach. A host uploads only
// these; a recorder knows what a frame redrew.
#pragma once

#include <cstdint>

#include "platform/graphics/display.h"

// A part of the 640x480 picture, in its pixels: a width and a height, not the
// inclusive corners of Rect (rect.h), since a host copies rows of that width.
struct ChangedRect {
  int x, y, width, height;
};

inline constexpr ChangedRect kWholePicture{0, 0, kScreenWidth, kScreenHeight};

// Enough for the pointer's old and new place and what the shell redrew
// meanwhile; changes in more bands are merged into the last one.
inline constexpr int kMaxChangedRects = 4;

// Writes the bands where after differs from before, top to bottom, and
// returns how many; 0 when the pictures are the same.
int FindChangedRects(const uint8_t* before, const uint8_t* after,
                     ChangedRect (&rects)[kMaxChangedRects]);

// Rows top to bottom, both included; empty when bottom < top.
struct RowSpan {
  int top = kScreenHeight, bottom = -1;
  bool Empty() const { return bottom < top; }
  void TakeIn(int from, int to);
  void TakeIn(const RowSpan& other) { TakeIn(other.top, other.bottom); }
};
inline constexpr RowSpan kAllRows{0, kScreenHeight - 1};

// The same where the pictures can differ only in rows: the rows beyond are
// taken as equal and never read.
int FindChangedRects(const uint8_t* before, const uint8_t* after, const RowSpan& rows,
                     ChangedRect (&rects)[kMaxChangedRects]);

// Every write to the framebuffer tells its rows here; the picture's next
// composition takes them, so only what may have changed is composed and
// compared.
void NoteRowsWritten(int top, int bottom);
// The rows written since the last call, and none from then on.
RowSpan TakeRowsWritten();
