/*
 * Paints a frame as three overlapping bars, each leaving part of the one before visible: edge1
 * keeps just the top row and left column.
 */
#include "desktop/bevel.h"

#include "platform/graph.h"

void Bevel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t edge1, int16_t edge2,
           int16_t face) {
  SetFillStyle(SolidFill, edge1);
  Bar(x1, y1, x2, y2);
  SetFillStyle(SolidFill, edge2);
  Bar(x1 + 1, y1 + 1, x2, y2);
  SetFillStyle(SolidFill, face);
  Bar(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
}

void RaisedPanel(const Rect& r) {
  Bevel(r.x1, r.y1, r.x2, r.y2, kHighlight, kShadow, kFace);
}
