/*
 * Draws a menu entry by filling its whole rectangle and then writing the label over it, so a
 * change of state needs no erasing first.
 */
#include "desktop/menu_entry.h"

#include "desktop/bevel.h"
#include "platform/graph.h"

void DrawMenuEntry(const Rect& entry, std::string_view label, int16_t text_x, int16_t text_y,
                   EntryState state) {
  switch (state) {
    case EntryState::kNormal:
      SetFillStyle(SolidFill, 7);
      Bar(entry.x1, entry.y1, entry.x2, entry.y2);
      break;
    case EntryState::kHighlighted:
      Bevel(entry.x1, entry.y1, entry.x2, entry.y2, kHighlight, kShadow, kDarkGrey);
      break;
    case EntryState::kPressed:
      Bevel(entry.x1, entry.y1, entry.x2, entry.y2, kShadow, kHighlight, kDarkGrey);
      // The shift changes this call's own copies; the caller's label position stays put.
      ++text_x;
      ++text_y;
      break;
  }
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(state == EntryState::kNormal ? 0 : 15);
  OutTextXY(text_x, text_y, label);
}
