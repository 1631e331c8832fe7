// The one seam between the platform services and the machine they run on.
// A host opens the display and shows the pictures the services compose,
// delivers the mouse's moves and buttons to the driver, keeps the time, waits
// when the shell is idle, writes the console and ends the program.
//
// Three hosts implement it, in src/hosts/: the desktop window, the browser
// page's canvas, and the scripted host of the tests and tools. The shell
// never includes this header; the entry points that choose a host do
// (src/programs/rovos/main.cpp, src/programs/page/main.cpp), and so do the
// replay tool, the tests' own host, the drawing benchmark and the fuzzer's
// check.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/graphics/picture_changes.h"
#include "platform/graphics/pointer_image.h"

struct HostClock {
  uint16_t year, month, day, weekday;  // weekday 0 is Sunday
  uint16_t hour, minute, second, hundredths;
};

class Host {
 public:
  virtual ~Host() = default;

  // Opens the 640x480 display; false when there is none.
  virtual bool OpenDisplay() = 0;
  virtual void CloseDisplay() = 0;

  // Delivers all the pointer moves and button changes that have arrived
  // through MouseDeviceMoved and MouseDeviceButtons (mouse_driver.h); the
  // driver spaces them for the shell's polls.
  virtual void PumpInput() = 0;
  // Moves the host's own pointer where the driver has put ours.
  virtual void WarpPointer(int x, int y) = 0;

  // Shows a changed picture: 640x480 colour indices without the pointer, the
  // bands of rows that changed since the last Present (picture_changes.h;
  // none when only the pointer changed), and the pointer beside it, which
  // the host shows over the picture, drawn (DrawPointerImage, or a
  // ComposedPicture) or as its system's cursor. The first after OpenDisplay
  // is the whole picture. All are valid only during the call.
  virtual void Present(const uint8_t* picture, std::span<const ChangedRect> changed,
                       const PointerImage& pointer) = 0;
  // Microseconds between two presented frames; 0 presents every change.
  virtual uint64_t FrameIntervalMicros() = 0;

  // A monotonic clock, and the local time of day and date.
  virtual uint64_t NowMicros() = 0;
  virtual HostClock LocalClock() = 0;
  // Returns at the given time of NowMicros.
  virtual void SleepUntil(uint64_t micros) = 0;
  // The shell only polls: returns when input arrives or at the given time.
  virtual void WaitForInput(uint64_t micros) = 0;

  // The text console; false when the write failed, with errno set.
  virtual bool ConsoleWrite(std::string_view text) = 0;
  // Ends the program. Only Halt calls it, once what the session had open is
  // finished (program_end.h); an end the host meets itself (its window
  // closed, a signal) runs FinishProgram before it ends.
  [[noreturn]] virtual void Exit(int code) = 0;
};

void UseHost(Host& host);
Host& CurrentHost();
