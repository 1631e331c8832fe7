// The dialogs' push buttons: which one closed the open dialog, shared by the
// three dialogs, and a press on one.
#pragma once

#include <cstdint>

#include "desktop/geometry.h"

extern bool OkPressed;
extern bool CancelPressed;

// When the pointer as last read lies in hit, draws the button at `at` (both
// given from the centre) pressed and answers true; the caller waits for the
// release.
bool PressButtonIfHit(const Rect& hit, Point at, void (*draw)(int16_t x, int16_t y, int16_t state));
