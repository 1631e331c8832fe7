// The software mouse driver behind interrupt 0x33, and its one entry point
// for the device: the host reports every move and button level that arrived
// here, nothing else touches the driver's state. The shell's polls see every
// change of the buttons, one at a time: a press and release reported together
// (a quick click between two polls) are seen held for a millisecond of polls
// at least, then let go.
#pragma once

#include <cstdint>

#include "platform/mouse_driver/mouse_calls.h"

// The device's pointer, in screen pixels of the 640x480 picture.
void MouseDeviceMoved(int x, int y);
// The buttons held now, kLeftButton | kRightButton.
void MouseDeviceButtons(uint8_t held);

// A call to interrupt 0x33 as the driver reads and answers it: the function
// number in ax (mouse_calls.h), a far address in es:dx. The mouse service
// makes it of the shell's Registers (platform/mouse.cpp).
struct DriverCall {
  uint16_t ax, bx, cx, dx, es;
};
void CallMouseDriver(DriverCall& call);

// The pointer a reset shows until a shape is set, as kSetPointerShape takes
// one: the screen mask, then the cursor mask, and the hot spot. The mouse
// service gives its arrow.
struct DriverPointer {
  const void* masks;
  int16_t hot_x, hot_y;
};
DriverPointer DriverResetPointer();

// Who sees what each poll of the shell returned (the recorder), or none.
using DriverPollObserver = void (*)(int x, int y, uint8_t held);
void ObserveDriverPolls(DriverPollObserver observer);
