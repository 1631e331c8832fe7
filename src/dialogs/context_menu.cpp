/*
 * Draws and tracks the entries of a menu given as a table of offsets from an origin. The menu's
 * own loop calls FollowMenuItems again and again; a press there goes to the menu's choose
 * callback, and ChooseMenuItem, once called, ends the tracking through PopupDone and keeps the
 * item for ActOnMenuChoice.
 */
#include "dialogs/context_menu.h"

#include "desktop/menu_entry.h"
#include "desktop/shell_call.h"
#include "desktop/wait_for_release.h"
#include "platform/graph.h"
#include "platform/mouse.h"

bool PopupDone;

namespace {

// The item chosen in the menu open now, or none.
const MenuItem* chosen = nullptr;

void DrawItem(const MenuItem& item, Point origin, EntryState state) {
  const Point text = Offset(item.text_at, origin);
  DrawMenuEntry(Offset(item.area, origin), item.label, text.x, text.y, state);
}

// Highlights the item, the others back to normal, and follows the pointer
// while it stays on the item.
void TrackItem(MenuItems items, const MenuItem& item, Point origin,
               void (*choose)(const MenuItem&)) {
  MouseHide();
  // Items are told apart by address, so item must be an element of items, not a copy.
  for (const MenuItem& other : items)
    if (&other != &item) DrawItem(other, origin, EntryState::kNormal);
  DrawItem(item, origin, EntryState::kHighlighted);
  MouseShow();
  const Rect area = Offset(item.area, origin);
  // The body runs before PopupDone is tested, so choose can still be called after a choice made
  // earlier in the same pass.
  do {
    MouseGetPos(MouseX, MouseY);
    if (LeftButtonDown()) choose(item);
  } while (MouseIn(area) && !PopupDone);
}

}  // namespace

void DrawMenuLabels(MenuItems items, Point origin) {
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

void FollowMenuItems(MenuItems items, Point origin, void (*choose)(const MenuItem&)) {
  MouseGetPos(MouseX, MouseY);
  for (const MenuItem& item : items)
    if (MouseIn(Offset(item.area, origin))) TrackItem(items, item, origin, choose);
}

void ClearMenuChoice() {
  PopupDone = false;
  chosen = nullptr;
}

void ChooseMenuItem(const MenuItem& item) {
  PopupDone = true;
  // Only the address is kept, so the item must outlive the menu's run.
  chosen = &item;
}

void ActOnMenuChoice() {
  const MenuItem* item = chosen;
  // Cleared before the call, so a choice made while the action runs is not wiped afterwards.
  chosen = nullptr;
  if (item != nullptr) ShellCall(item->action);
}
