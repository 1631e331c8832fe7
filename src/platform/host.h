// The one seam between the platform services and the machine they run on.
// Two hosts implement it: the real window (window_host.cpp) and the scripted
// host of the tests and tools (scripted_host.cpp). Nothing above the platform
// layer includes this header.
#pragma once

#include <cstdint>
#include <string_view>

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

  // Delivers the pointer moves and button changes that have arrived through
  // MouseDeviceMoved and MouseDeviceButtons (mouse_driver.h).
  virtual void PumpInput() = 0;
  // Moves the host's own pointer where the driver has put ours.
  virtual void WarpPointer(int x, int y) = 0;

  // The picture changed; the host may call ComposePicture (display.h) and show it.
  virtual void Present() = 0;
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
  // Ends the program.
  [[noreturn]] virtual void Exit(int code) = 0;
};

void UseHost(Host& host);
Host& CurrentHost();
