// Following the pointer over the open start menu, and the Programs submenu.
#pragma once

#include <cstdint>

extern int16_t HighlightedItem;
extern bool QuitRequested;
