/*
 * Shifts centre offsets to the screen before drawing or hit testing; a hit only paints the button,
 * leaving both flags to callers.
 */
#include "dialogs/dialog_buttons.h"

#include "dialogs/dialog_layout.h"
#include "platform/mouse.h"

bool OkPressed;
bool CancelPressed;

void DrawButtonAt(Point at, DrawButton draw, int16_t state) {
  const Point p = AtCentre(at);
  draw(p.x, p.y, state);
}

bool PressButtonIfHit(const Rect& hit, Point at, DrawButton draw) {
  if (!MouseIn(AtCentre(hit))) return false;
  MouseHide();
  DrawButtonAt(at, draw, kButtonPressed);
  MouseShow();
  return true;
}
