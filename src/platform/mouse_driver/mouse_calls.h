// Interrupt 0x33 as the mouse service calls it and the driver answers: the
// function number goes in AX, and a status word has a bit for each button.
#pragma once

#include <cstdint>

inline constexpr uint8_t kMouseInterrupt = 0x33;

enum MouseFunction : uint16_t {
  kResetDriver = 0,  // AX 0xFFFF when installed, BX the button count
  kShowPointer = 1,
  kHidePointer = 2,
  kGetPosition = 3,      // BX the buttons held, CX and DX the position
  kSetPosition = 4,      // to CX, DX
  kGetPresses = 5,       // of button BX: AX the buttons held, BX presses since, CX and DX the last
  kSetPointerShape = 9,  // hot spot BX, CX; the masks at ES:DX
};

// Button BX 0 and 1, and their bits in a status word.
inline constexpr uint8_t kLeftButton = 1;
inline constexpr uint8_t kRightButton = 2;
