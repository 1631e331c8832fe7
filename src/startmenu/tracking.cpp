#include "tracking.h"

int16_t HighlightedItem;
bool QuitRequested;
