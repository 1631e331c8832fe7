// The graphics service's screen memory, for the display to read.
#pragma once

#include <cstdint>

#include "platform/graphics/display.h"

// One colour index a pixel, row by row.
const uint8_t* Framebuffer();
