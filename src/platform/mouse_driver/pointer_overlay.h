// The driver's pointer, as the user sees it over the picture.
#pragma once

#include <cstdint>

#include "platform/graphics/pointer_image.h"

// Its shape, place and visibility now.
PointerImage CurrentPointerImage();
void DrawPointerOver(uint8_t* picture);
bool PointerVisible();
