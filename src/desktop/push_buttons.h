// The OK and "Zrusit" push buttons of the dialogs, and the menu arrow.
#pragma once

#include <cstdint>

// Both buttons cover (x, y)-(x+45, y+17). State kButtonRaised or kButtonPressed (bevel.h);
// any other state draws nothing and changes no setting.
void DrawOkButton(int16_t x, int16_t y, int16_t state);
void DrawCancelButton(int16_t x, int16_t y, int16_t state);
// A right-pointing triangle 3 wide and 5 high; changes no setting.
void DrawArrowGlyph(int16_t x, int16_t y, int16_t color);
