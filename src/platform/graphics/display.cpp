#include "platform/graphics/display.h"

#include <cstring>

#include "platform/graphics/framebuffer.h"
#include "platform/graphics/picture_changes.h"
#include "platform/mouse_driver/pointer_overlay.h"

namespace {

// The pointer's rows in the last picture ComposeChangedRows made; whether
// there is one to build on.
RowSpan composed_pointer;
bool composed_before = false;

}  // namespace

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

RowSpan ComposeChangedRows(uint8_t* picture) {
  RowSpan rows = TakeRowsWritten();
  if (!composed_before) rows = kAllRows;
  composed_before = true;
  rows.TakeIn(composed_pointer);
  const RowSpan pointer = PointerRows();
  rows.TakeIn(pointer);
  composed_pointer = pointer;
  if (rows.Empty()) return rows;
  const int offset = rows.top * kScreenWidth;
  std::memcpy(picture + offset, Framebuffer() + offset,
              std::size_t(rows.bottom - rows.top + 1) * kScreenWidth);
  DrawPointerOver(picture);
  return rows;
}

void ForgetComposedRows() {
  composed_before = false;
  composed_pointer = RowSpan{};
}
