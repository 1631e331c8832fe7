#include "dialogs/desktop_menu.h"

#include "desktop/bevel.h"
#include "desktop/geometry.h"
#include "desktop/menu_entry.h"
#include "desktop/shell_state.h"
#include "desktop/wait_for_release.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/mouse.h"

int16_t PopupX;
int16_t PopupY;

namespace {

constexpr Rect kSeparatorWhite = {5, 22, 85, 22};
constexpr Rect kSeparatorBlack = {5, 23, 85, 23};
constexpr uint16_t kSlideStepMs = 3;

Point Popup() {
  return {PopupX, PopupY};
}

Rect AtPopup(const Rect& r) {
  return Offset(r, Popup());
}

void ErasePanel() {
  const Rect panel = AtPopup(kDesktopMenuPanel);
  MouseHide();
  SetFillStyle(SolidFill, DesktopColor);
  Bar(panel.x1, panel.y1, panel.x2, panel.y2);
  MouseShow();
}

// The grey bar grows down from the pointer one row a step, then gets its
// frame, separator and labels.
void SlideOpen(int16_t x, int16_t y) {
  SetFillStyle(SolidFill, 7);
  for (int16_t row = y; row <= y + kDesktopMenuPanel.y2; ++row) {
    MouseHide();
    Bar(x, y, x + kDesktopMenuPanel.x2, row);
    MouseShow();
    Delay(kSlideStepMs);
  }
  PopupX = x;
  PopupY = y;
  const Rect panel = AtPopup(kDesktopMenuPanel), white = AtPopup(kSeparatorWhite),
             black = AtPopup(kSeparatorBlack);
  MouseHide();
  RaisedPanel(panel);
  SetColor(15);
  Line(white.x1, white.y1, white.x2, white.y2);
  SetColor(0);
  Line(black.x1, black.y1, black.x2, black.y2);
  DrawMenuLabels(kDesktopMenuItems, Popup());
  MouseShow();
}

// Chosen by the press; the release may come anywhere. Once one item is
// chosen, a press on the other, where the release left the pointer, chooses
// nothing more.
void ChooseItem(const MenuItem& item) {
  if (PopupDone) return;
  PressMenuItem(item, Popup());
  ErasePanel();
  ChooseMenuItem(item);
}

// A press of either button outside the panel closes it, without waiting for
// the release; a press inside it, off the items, does nothing.
bool MenuEnds() {
  const bool outside = !MouseIn(AtPopup(kDesktopMenuPanel));
  if (outside && LeftButtonDown()) return true;
  if (outside && RightButtonDown()) return true;
  return PopupDone;
}

}  // namespace

void DesktopMenu() {
  if (!MouseInRect(0, 0, GetMaxX() - kDesktopMenuRightMargin, GetMaxY() - kDesktopMenuBottomMargin))
    return;
  ClearMenuChoice();
  SlideOpen(MouseX, MouseY);
  do {
    FollowMenuItems(kDesktopMenuItems, Popup(), ChooseItem);
  } while (!MenuEnds());

  // After a choice this fills once more what the choice already cleared.
  ErasePanel();
  ActOnMenuChoice();
}
