// Following the pointer over the open start menu, the entries' choices and
// the Programs submenu.
#pragma once

#include <cstdint>

extern int16_t HighlightedItem;
extern bool QuitRequested;

// One look at the pointer over the open menu; holds while it rests on an
// entry, and carries out the entry clicked.
void TrackStartMenu();
// Redraws the entry highlighted last as normal, if there is one.
void UnhighlightItem();
