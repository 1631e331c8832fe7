// The driver's pointer, laid over a picture as the user sees it.
#pragma once

#include <cstdint>

#include "platform/graphics/picture_changes.h"

void DrawPointerOver(uint8_t* picture);
// The rows DrawPointerOver draws in; none while the pointer is hidden.
RowSpan PointerRows();
bool PointerVisible();
