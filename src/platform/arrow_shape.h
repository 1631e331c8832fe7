// The shell's arrow, the driver's pointer after a reset: a header of its
// own, so that the build's tools can make cursor images of it.
#pragma once

#include "platform/mouse.h"

// The arrow. Screen bit 1 and cursor bit 0 keep the screen; 0 and 0 give
// black; 0 and 1 give white. The tip lies one left of and two above the
// position the driver reports.
inline constexpr PointerShape kArrowShape = {
    // F............... 0
    // FF.............. 1
    // F0F............. 2
    // F00F............ 3
    // F000F........... 4
    // F0000F.......... 5
    // F00000F......... 6
    // F000000F........ 7
    // F0000FFFF....... 8
    // F0000F.......... 9
    // F0FF0F.......... 10
    // FF.F.0F......... 11
    // F...F0F......... 12
    // ....F00F........ 13
    // .....F.F........ 14
    // .....FFF........ 15
    .ScreenMask = {0x7FFF, 0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F, 0x03FF,
                   0x03FF, 0x29FF, 0x71FF, 0xF0FF, 0xFAFF, 0xF8FF},
    .CursorMask = {0x8000, 0xC000, 0xA000, 0x9000, 0x8800, 0x8400, 0x8200, 0x8100, 0x8780, 0x8400,
                   0xB400, 0xD200, 0x8A00, 0x0900, 0x0500, 0x0700},
    .HotSpotX = 1,
    .HotSpotY = 2,
};
