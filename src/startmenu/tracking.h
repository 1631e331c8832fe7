// Following the pointer over the open start menu, and the Programs submenu.
#pragma once

#include <cstdint>

extern int16_t HighlightedItem;
extern bool QuitRequested;

// One look at the pointer over the open menu; holds while it rests on an entry.
void TrackStartMenu();
