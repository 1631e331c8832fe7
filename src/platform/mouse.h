// The shell's access to the pointing device: the register record, the
// driver calls through interrupt 0x33, the pointer shapes and the hit test.
#pragma once

#include <cstdint>

struct Registers {
  uint16_t AX, BX, CX, DX, BP, SI, DI, DS, ES, Flags;
};

// Raises a software interrupt with the record's registers; only 0x33, the
// mouse driver, is there.
void Intr(uint8_t interrupt, Registers& regs);

struct PointerShape {
  uint16_t ScreenMask[16];  // one word a row; bit 15 is the leftmost column
  uint16_t CursorMask[16];
  int16_t HotSpotX;
  int16_t HotSpotY;
};
static_assert(sizeof(PointerShape) == 68);

extern const PointerShape PointerShapes[1];

extern Registers MouseRegs;
extern int16_t MouseX;
extern int16_t MouseY;

void MouseReset();
void MouseShow();
void MouseHide();
void MouseGetPos(int16_t& x, int16_t& y);
void MouseSetPos(int16_t x, int16_t y);
bool LeftButtonDown();
bool RightButtonDown();
void SetPointerShape(int16_t shape);
bool MouseInRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// The next `looks` readings of the position or the buttons are counted by a
// loop that waits on them, as a delay: the driver keeps answering them at
// once, however little changes meanwhile.
void MouseCountLooks(int16_t looks);
