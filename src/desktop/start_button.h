// The start button with its logo and label.
#pragma once

#include <cstdint>

// 1 raised, 2 pressed; any other state draws nothing.
void DrawStartButton(int16_t state);
void DrawLogo();
