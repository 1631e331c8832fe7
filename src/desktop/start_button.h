// The start button with its logo and label.
#pragma once

#include <cstdint>

#include "desktop/geometry.h"

// 1 raised, 2 pressed; any other state draws nothing.
void DrawStartButton(int16_t state);
void DrawLogo();
// (4, MaxY-16)-(46, MaxY-2): the button, its tip's area and the menu's opening click.
Rect StartButtonRect();
