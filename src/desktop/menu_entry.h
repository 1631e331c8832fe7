// The three looks of a menu entry, shared by the start menu and both
// context menus.
#pragma once

#include <string_view>

#include "desktop/geometry.h"

enum class EntryState { kNormal, kHighlighted, kPressed };

// Normal: grey bar, black label. Highlighted: raised dark grey bevel, white
// label. Pressed: sunken dark grey bevel, white label one pixel right of and
// below its place (text_x, text_y).
void DrawMenuEntry(const Rect& entry, std::string_view label, int16_t text_x, int16_t text_y,
                   EntryState state);
