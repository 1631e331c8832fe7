// What the desktop's and the clock's context menus share: two items given
// from the menu's origin, their labels, and how the pointer is followed over
// them.
#pragma once

#include <string_view>

#include "desktop/geometry.h"

// An item of a context menu was chosen.
extern bool PopupDone;

struct MenuItem {
  std::string_view label;
  Rect area;  // hit test and highlight
  Point text_at;
};
inline constexpr int kMenuItemCount = 2;
using MenuItems = MenuItem[kMenuItemCount];

// Both labels, black, as the panel first shows them.
void DrawMenuLabels(const MenuItems& items, Point origin);
// The item shown pressed; returns once the left button is up, wherever.
void PressMenuItem(const MenuItem& item, Point origin);
// One look at the pointer: the item it lies on is highlighted and followed
// while the pointer stays on it and nothing is chosen; a left press on it
// calls choose with its index.
void FollowMenuItems(const MenuItems& items, Point origin, void (*choose)(int item));
