// The dialogs' push buttons: which one closed the open dialog, shared by the
// three dialogs, and a press on one.
#pragma once

#include <cstdint>

#include "desktop/geometry.h"

extern bool OkPressed;
extern bool CancelPressed;

using DrawButton = void (*)(int16_t x, int16_t y, int16_t state);

// The button draw draws, at `at` from the centre, in state 1 (raised) or 2
// (pressed).
void DrawButtonAt(Point at, DrawButton draw, int16_t state);
// When the pointer as last read lies in hit, draws the button at `at` (both
// given from the centre) pressed and answers true; the caller waits for the
// release.
bool PressButtonIfHit(const Rect& hit, Point at, DrawButton draw);
