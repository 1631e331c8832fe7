// What the desktop's and the clock's context menus share: the entries each
// is given, from the menu's origin, their labels, how the pointer is followed
// over them, and how the chosen entry acts.
#pragma once

#include <span>
#include <string_view>

#include "desktop/geometry.h"

// An item of a context menu was chosen.
extern bool PopupDone;

struct MenuItem {
  std::string_view label;
  Rect area;  // hit test and highlight
  Point text_at;
  void (*action)();  // what choosing it does, when its menu says
};
using MenuItems = std::span<const MenuItem>;

// Every label, black, as the panel first shows them.
void DrawMenuLabels(MenuItems items, Point origin);
// The item shown pressed; returns once the left button is up, wherever.
void PressMenuItem(const MenuItem& item, Point origin);
// One look at the pointer: the item it lies on is highlighted (every other
// drawn normal first) and followed while the pointer stays on it and nothing
// is chosen; a left press on it calls choose with it.
void FollowMenuItems(MenuItems items, Point origin, void (*choose)(const MenuItem& item));

// A menu opens with PopupDone clear and nothing chosen.
void ClearMenuChoice();
// Sets PopupDone; item is the one whose action ActOnMenuChoice does.
void ChooseMenuItem(const MenuItem& item);
// The chosen item's action, if one was chosen, and the choice is forgotten.
// The clock menu acts at the choice, the desktop menu once it has closed and
// erased itself.
void ActOnMenuChoice();
