#include "dialogs/desktop_menu.h"

#include "desktop/bevel.h"
#include "desktop/geometry.h"
#include "desktop/menu_entry.h"
#include "desktop/shell_state.h"
#include "desktop/wait_for_release.h"
#include "dialogs/color_dialog.h"
#include "dialogs/context_menu.h"
#include "dialogs/resolution_dialog.h"
#include "platform/clock.h"
#include "platform/graph.h"
#include "platform/mouse.h"

int16_t PopupX;
int16_t PopupY;

namespace {

// Relative to the panel's top-left corner, PopupX and PopupY.
enum ItemIndex { kColourItem, kResolutionItem };
constexpr MenuItems kItems = {
    {"Farba plochy", {3, 5, 85, 18}, {5, 5}},
    {"Rozlisenie", {3, 30, 85, 43}, {5, 30}},
};
// The choice, acted on once the menu has closed.
bool chosen[kMenuItemCount];

constexpr Rect kPanel = {0, 0, 90, 50};
constexpr Rect kSeparatorWhite = {5, 22, 85, 22};
constexpr Rect kSeparatorBlack = {5, 23, 85, 23};
// The panel opens only this far from the right edge and the bottom, so that
// it stays whole on the screen and above the taskbar.
constexpr int16_t kOpeningRightMargin = 90;
constexpr int16_t kOpeningBottomMargin = 70;
constexpr uint16_t kSlideStepMs = 3;

Point Popup() {
  return {PopupX, PopupY};
}

Rect AtPopup(const Rect& r) {
  return Offset(r, Popup());
}

void ErasePanel() {
  const Rect panel = AtPopup(kPanel);
  MouseHide();
  SetFillStyle(SolidFill, DesktopColor);
  Bar(panel.x1, panel.y1, panel.x2, panel.y2);
  MouseShow();
}

// The grey bar grows down from the pointer one row a step, then gets its
// frame, separator and labels.
void SlideOpen(int16_t x, int16_t y) {
  SetFillStyle(SolidFill, 7);
  for (int16_t row = y; row <= y + kPanel.y2; ++row) {
    MouseHide();
    Bar(x, y, x + kPanel.x2, row);
    MouseShow();
    Delay(kSlideStepMs);
  }
  PopupX = x;
  PopupY = y;
  const Rect panel = AtPopup(kPanel), white = AtPopup(kSeparatorWhite),
             black = AtPopup(kSeparatorBlack);
  MouseHide();
  RaisedPanel(panel);
  SetColor(15);
  Line(white.x1, white.y1, white.x2, white.y2);
  SetColor(0);
  Line(black.x1, black.y1, black.x2, black.y2);
  DrawMenuLabels(kItems, Popup());
  MouseShow();
}

// Chosen by the press; the release may come anywhere. Once one item is
// chosen, a press on the other, where the release left the pointer, chooses
// nothing more.
void ChooseItem(int item) {
  if (PopupDone) return;
  PressMenuItem(kItems[item], Popup());
  ErasePanel();
  PopupDone = true;
  chosen[item] = true;
}

// A press of either button outside the panel closes it, without waiting for
// the release; a press inside it, off the items, does nothing.
bool MenuEnds() {
  const bool outside = !MouseIn(AtPopup(kPanel));
  if (outside && LeftButtonDown()) return true;
  if (outside && RightButtonDown()) return true;
  return PopupDone;
}

}  // namespace

void DesktopMenu() {
  if (!MouseInRect(0, 0, GetMaxX() - kOpeningRightMargin, GetMaxY() - kOpeningBottomMargin)) return;
  chosen[kColourItem] = chosen[kResolutionItem] = false;
  PopupDone = false;
  SlideOpen(MouseX, MouseY);
  do {
    FollowMenuItems(kItems, Popup(), ChooseItem);
  } while (!MenuEnds());

  // After a choice this fills once more what the choice already cleared.
  ErasePanel();
  if (chosen[kColourItem]) ColorDialog();
  if (chosen[kResolutionItem]) ResolutionDialog();
}
