#include "dialog_buttons.h"

#include "dialogs/dialog_layout.h"
#include "platform/mouse.h"

bool OkPressed;
bool CancelPressed;

bool PressButtonIfHit(const Rect& hit, Point at, void (*draw)(int16_t, int16_t, int16_t)) {
  if (!MouseIn(AtCentre(hit))) return false;
  const Point button = AtCentre(at);
  MouseHide();
  draw(button.x, button.y, 2);
  MouseShow();
  return true;
}
