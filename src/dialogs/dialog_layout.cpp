#include "dialog_layout.h"

#include "desktop/bevel.h"
#include "desktop/shell_state.h"
#include "platform/graph.h"

namespace {
constexpr int16_t kTitleStripColor = 4;
}

Rect AtCentre(const Rect& r) {
  return {static_cast<int16_t>(CenterX + r.x1), static_cast<int16_t>(CenterY + r.y1),
          static_cast<int16_t>(CenterX + r.x2), static_cast<int16_t>(CenterY + r.y2)};
}

Point AtCentre(const Point& p) {
  return {static_cast<int16_t>(CenterX + p.x), static_cast<int16_t>(CenterY + p.y)};
}

void FillRect(const Rect& r, int16_t color) {
  SetFillStyle(SolidFill, color);
  Bar(r.x1, r.y1, r.x2, r.y2);
}

void DrawRule(const Rect& r, int16_t color) {
  SetColor(color);
  Line(r.x1, r.y1, r.x2, r.y2);
}

void DrawDialogFrame(const Rect& frame, const Rect& title_strip, const Point& title_at,
                     std::string_view title) {
  const Rect box = AtCentre(frame);
  Bevel(box.x1, box.y1, box.x2, box.y2, 15, 0, 7);
  FillRect(AtCentre(title_strip), kTitleStripColor);
  const Point at = AtCentre(title_at);
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(15);
  OutTextXY(at.x, at.y, title);
}
