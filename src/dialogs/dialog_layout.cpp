/*
 * Turns offsets from the screen's centre into positions and draws with them. FillRect and DrawRule
 * take r as it stands, so callers pass centre offsets through AtCentre first, while the text, mark
 * and frame functions convert their own.
 */
#include "dialogs/dialog_layout.h"

#include "desktop/bevel.h"
#include "desktop/shell_state.h"
#include "desktop/wait_for_release.h"
#include "platform/graph.h"
#include "platform/mouse.h"

namespace {

constexpr int16_t kTitleStripColor = 4;

void OutlineMark(const Rect* mark, int16_t color) {
  SetColor(color);
  MouseHide();
  if (mark != nullptr) {
    const Rect r = AtCentre(*mark);
    Rectangle(r.x1, r.y1, r.x2, r.y2);
  }
  MouseShow();
}

}  // namespace

// With the centre at (320, 240), {-140, -90, 140, 90} becomes {180, 150, 460, 330}.
Rect AtCentre(const Rect& r) {
  return Offset(r, {CenterX, CenterY});
}

Point AtCentre(const Point& p) {
  return Offset(p, {CenterX, CenterY});
}

void OutTextAt(const Point& at, std::string_view text) {
  const Point p = AtCentre(at);
  OutTextXY(p.x, p.y, text);
}

void FillRect(const Rect& r, int16_t color) {
  SetFillStyle(SolidFill, color);
  Bar(r.x1, r.y1, r.x2, r.y2);
}

void DrawRule(const Rect& r, int16_t color) {
  SetColor(color);
  Line(r.x1, r.y1, r.x2, r.y2);
}

void EraseMark(const Rect* mark) {
  OutlineMark(mark, kFace);
}

void DrawMark(const Rect* mark) {
  OutlineMark(mark, 0);
  // Holds the dialog until the button is up, so its polling loop does not take one press twice.
  WaitForRelease();
}

void DrawDialogFrame(const Rect& frame, const Rect& title_strip, const Point& title_at,
                     std::string_view title) {
  RaisedPanel(AtCentre(frame));
  FillRect(AtCentre(title_strip), kTitleStripColor);
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(15);
  OutTextAt(title_at, title);
}
