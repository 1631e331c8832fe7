// The start button's logo as the program's icon, for the window and the
// icon files alike.
#pragma once

#include <cstdint>
#include <vector>

// A size x size square of 0xAARRGGBB pixels, row by row: the logo enlarged by
// the largest whole factor that fits, pixel for pixel, centred, transparent
// around it. Sizes below the logo's width give a transparent square.
std::vector<uint32_t> LogoIcon(int size);
