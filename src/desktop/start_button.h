// The start button with its logo and label.
#pragma once

#include <cstdint>

#include "desktop/bevel.h"
#include "desktop/geometry.h"

// kButtonRaised or kButtonPressed (bevel.h); any other state draws nothing.
void DrawStartButton(int16_t state);
void DrawLogo();
// (4, MaxY-16)-(46, MaxY-2): the button, its tip's area and the menu's opening click.
Rect StartButtonRect();
