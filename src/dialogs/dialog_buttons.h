// The dialogs' push buttons, placed from the centre: drawing and pressing
// one, and which one closed the open dialog, shared by the three dialogs.
#pragma once

#include <cstdint>

#include "desktop/bevel.h"
#include "desktop/geometry.h"

extern bool OkPressed;
extern bool CancelPressed;

using DrawButton = void (*)(int16_t x, int16_t y, int16_t state);

// Draws the button with draw at `at`, given from the centre, in state
// kButtonRaised or kButtonPressed (bevel.h).
void DrawButtonAt(Point at, DrawButton draw, int16_t state);
// When the pointer as last read lies in hit, draws the button at `at` (both
// given from the centre) pressed and answers true; the caller waits for the
// release.
bool PressButtonIfHit(const Rect& hit, Point at, DrawButton draw);
