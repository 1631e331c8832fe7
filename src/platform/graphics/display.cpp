#include "platform/graphics/display.h"

#include <cstring>

#include "platform/graphics/framebuffer.h"
#include "platform/mouse_driver/pointer_overlay.h"

const uint32_t Palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

void ComposePicture(uint8_t* picture) {
  // The pointer is laid over a copy: the framebuffer never holds it, so a
  // saved image never captures it.
  std::memcpy(picture, Framebuffer(), kScreenWidth * kScreenHeight);
  DrawPointerOver(picture);
}
