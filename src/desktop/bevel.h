// The three-bar frame of every panel, button, tray and highlighted entry.
#pragma once

#include <cstdint>

// edge1 runs along the top and left (both outer corners included), edge2
// along the bottom and right, face fills the inside. Leaves the fill colour
// at face.
void Bevel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t edge1, int16_t edge2,
           int16_t face);
