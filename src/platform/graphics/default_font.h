// The 8x8 bitmap font built into the graphics service.
#pragma once

#include <cstdint>

// Rows top to bottom for the printable characters 32..126; bit 7 is the
// leftmost column. Other characters draw as nothing.
extern const uint8_t DefaultFontGlyphs[95][8];
