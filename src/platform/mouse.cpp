#include "platform/mouse.h"

#include "platform/mouse_driver/far_memory.h"
#include "platform/mouse_driver/mouse_calls.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "platform/seam/service.h"

// The arrow. Screen bit 1 and cursor bit 0 keep the screen; 0 and 0 give
// black; 0 and 1 give white. The tip lies one left of and two above the
// position the driver reports.
const PointerShape PointerShapes[1] = {
    {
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
        .ScreenMask = {0x7FFF, 0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
                       0x03FF, 0x03FF, 0x29FF, 0x71FF, 0xF0FF, 0xFAFF, 0xF8FF},
        .CursorMask = {0x8000, 0xC000, 0xA000, 0x9000, 0x8800, 0x8400, 0x8200, 0x8100, 0x8780,
                       0x8400, 0xB400, 0xD200, 0x8A00, 0x0900, 0x0500, 0x0700},
        .HotSpotX = 1,
        .HotSpotY = 2,
    },
};

Registers MouseRegs;
int16_t MouseX;
int16_t MouseY;

void Intr(uint8_t interrupt, Registers& regs) {
  // Only the mouse driver answers: other interrupts leave the record as it was.
  if (interrupt != kMouseInterrupt) return;
  DriverCall call{regs.AX, regs.BX, regs.CX, regs.DX, regs.ES};
  CallMouseDriver(call);
  regs.AX = call.ax;
  regs.BX = call.bx;
  regs.CX = call.cx;
  regs.DX = call.dx;
}

DriverPointer DriverResetPointer() {
  return {PointerShapes[0].ScreenMask, PointerShapes[0].HotSpotX, PointerShapes[0].HotSpotY};
}

namespace {

// Whether the button is held now; asking also clears its count of presses.
bool ButtonHeld(uint16_t button, uint8_t bit) {
  MouseRegs.AX = kGetPresses;
  MouseRegs.BX = button;
  Intr(kMouseInterrupt, MouseRegs);
  return (MouseRegs.AX & bit) != 0;
}

}  // namespace

void MouseReset() {
  MouseRegs.AX = kResetDriver;
  Intr(kMouseInterrupt, MouseRegs);
}

void MouseShow() {
  MouseRegs.AX = kShowPointer;
  Intr(kMouseInterrupt, MouseRegs);
}

void MouseHide() {
  MouseRegs.AX = kHidePointer;
  Intr(kMouseInterrupt, MouseRegs);
}

void MouseGetPos(int16_t& x, int16_t& y) {
  MouseRegs.AX = kGetPosition;
  Intr(kMouseInterrupt, MouseRegs);
  x = static_cast<int16_t>(MouseRegs.CX);
  y = static_cast<int16_t>(MouseRegs.DX);
}

void MouseSetPos(int16_t x, int16_t y) {
  MouseRegs.AX = kSetPosition;
  MouseRegs.CX = static_cast<uint16_t>(x);
  MouseRegs.DX = static_cast<uint16_t>(y);
  Intr(kMouseInterrupt, MouseRegs);
}

bool LeftButtonDown() {
  return ButtonHeld(0, kLeftButton);
}

bool RightButtonDown() {
  return ButtonHeld(1, kRightButton);
}

void SetPointerShape(int16_t shape) {
  MouseHide();
  const PointerShape& record = PointerShapes[shape];
  // A record of its own: the shell's MouseRegs is not touched.
  Registers regs;
  regs.AX = kSetPointerShape;
  regs.BX = static_cast<uint16_t>(record.HotSpotX);
  regs.CX = static_cast<uint16_t>(record.HotSpotY);
  regs.ES = Seg(record.ScreenMask);
  regs.DX = Ofs(record.ScreenMask);
  Intr(kMouseInterrupt, regs);
  MouseShow();
}

void MouseCountLooks(int16_t looks) {
  NoteCountedLooks(looks);
}

bool MouseInRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  return x1 <= MouseX && y1 <= MouseY && MouseX <= x2 && MouseY <= y2;
}
