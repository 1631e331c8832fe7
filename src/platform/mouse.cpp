/*
 * Turns the shell's mouse requests into driver calls: a function number and its arguments go into
 * a register record, and Intr hands them to CallMouseDriver and copies the answer back. Calls
 * other than those with a record of their own share MouseRegs, so each overwrites what the last
 * one left there.
 */
#include "platform/mouse.h"

#include "platform/arrow_shape.h"
#include "platform/mouse_driver/far_memory.h"
#include "platform/mouse_driver/mouse_calls.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "platform/seam/service.h"

const PointerShape PointerShapes[1] = {kArrowShape};

Registers MouseRegs;
int16_t MouseX;
int16_t MouseY;

void Intr(uint8_t interrupt, Registers& regs) {
  // Only the mouse driver answers: other interrupts leave the record as it was.
  if (interrupt != kMouseInterrupt) return;
  DriverCall call{regs.AX, regs.BX, regs.CX, regs.DX, regs.ES};
  // The driver answers in AX to DX; ES only carries a segment in, so it is not copied back.
  CallMouseDriver(call);
  regs.AX = call.ax;
  regs.BX = call.bx;
  regs.CX = call.cx;
  regs.DX = call.dx;
}

DriverPointer DriverResetPointer() {
  // The driver reads 64 bytes from this address, so CursorMask must directly follow the 32 bytes
  // of ScreenMask.
  return {PointerShapes[0].ScreenMask, PointerShapes[0].HotSpotX, PointerShapes[0].HotSpotY};
}

namespace {

// Whether the button is held now; asking also clears its count of presses.
bool ButtonHeld(uint16_t button, uint8_t bit) {
  MouseRegs.AX = kGetPresses;
  MouseRegs.BX = button;
  Intr(kMouseInterrupt, MouseRegs);
  // AX holds the state of both buttons, hence the bit; button 1 is tested with bit value 2.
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

// The driver counts hides, so a pointer already hidden at -1 goes to -2 and back and stays hidden.
// shape must be 0, the only index in PointerShapes.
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
  // All four edges count as inside: x1 10 and x2 19 accept ten columns.
  return x1 <= MouseX && y1 <= MouseY && MouseX <= x2 && MouseY <= y2;
}
