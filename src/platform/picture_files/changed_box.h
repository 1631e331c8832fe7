// Where two pictures of the same size differ, for the GIF writers, which
// store of each frame only what changed.
#pragma once

#include <cstdint>

// Rectangles include both corners.
struct ChangedBox {
  int left, top, right, bottom;
};

// The smallest box holding every pixel where a and b differ; false when
// they are equal.
bool FindChangedBox(const uint8_t* a, const uint8_t* b, int width, int height, ChangedBox& box);
