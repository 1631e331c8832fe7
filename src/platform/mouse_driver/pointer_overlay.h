// The driver's pointer, laid over a picture as the user sees it.
#pragma once

#include <cstdint>

void DrawPointerOver(uint8_t* picture);
bool PointerVisible();
