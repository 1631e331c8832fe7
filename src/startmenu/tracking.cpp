#include "tracking.h"

int16_t HighlightedItem;
bool QuitRequested;

// A stand-in until the start menu lands: it returns at once.
void TrackStartMenu() {}
