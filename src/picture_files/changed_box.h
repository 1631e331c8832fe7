// Where two pictures of the same size differ, for the GIF encoder, which
// stores of each frame only what changed.
#pragma once

#include <cstdint>

#include "platform/rect.h"

// The smallest rectangle holding every pixel where a and b differ; false
// when they are equal.
bool FindChangedBox(const uint8_t* a, const uint8_t* b, int width, int height, Rect& box);
