/*
 * Runs a menu of two entries from a table, an origin and a callback. FollowMenuItems reads the
 * pointer once and hands an entry under it to TrackItem, which keeps control until the pointer
 * leaves or PopupDone is set. The caller clears PopupDone beforehand and repeats the call.
 */
#include "dialogs/context_menu.h"

#include "desktop/menu_entry.h"
#include "desktop/wait_for_release.h"
#include "platform/graph.h"
#include "platform/mouse.h"

bool PopupDone;

namespace {

void DrawItem(const MenuItem& item, Point origin, EntryState state) {
  const Point text = Offset(item.text_at, origin);
  DrawMenuEntry(Offset(item.area, origin), item.label, text.x, text.y, state);
}

// Highlights the item, the other back to normal, and follows the pointer
// while it stays on the item.
void TrackItem(const MenuItems& items, int item, Point origin, void (*choose)(int)) {
  MouseHide();
  // The indexes are 0 and 1, so 1 - item is the other entry.
  DrawItem(items[1 - item], origin, EntryState::kNormal);
  DrawItem(items[item], origin, EntryState::kHighlighted);
  MouseShow();
  const Rect area = Offset(items[item].area, origin);
  do {
    MouseGetPos(MouseX, MouseY);
    // Unless choose sets PopupDone, the loop goes on and the next press chooses again.
    if (LeftButtonDown()) choose(item);
  } while (MouseIn(area) && !PopupDone);
}

}  // namespace

void DrawMenuLabels(const MenuItems& items, Point origin) {
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(0);
  for (const MenuItem& item : items) {
    const Point at = Offset(item.text_at, origin);
    OutTextXY(at.x, at.y, item.label);
  }
}

void PressMenuItem(const MenuItem& item, Point origin) {
  MouseHide();
  DrawItem(item, origin, EntryState::kPressed);
  MouseShow();
  WaitForRelease();
}

void FollowMenuItems(const MenuItems& items, Point origin, void (*choose)(int)) {
  MouseGetPos(MouseX, MouseY);
  // TrackItem leaves its last pointer reading behind, so a move from entry 0 straight onto entry 1
  // is caught in the same pass.
  for (int item = 0; item < kMenuItemCount; ++item)
    if (MouseIn(Offset(items[item].area, origin))) TrackItem(items, item, origin, choose);
}
