// Which mouse buttons the window tells the shell are held, when the window
// system may have missed some of their changes.
//
// After the focus went elsewhere, or the window was hidden, a release can
// happen where the window never hears of it; SDL then still counts the button
// down and drops its next press as a repeat. Until SDL agrees with the device
// again the buttons are in doubt, and the device itself is asked: a release
// counts anywhere, a new press only over the window, and a button that was
// held when the focus went counts again only once it has been let go.
//
// Buttons are the driver's bits (kLeftButton, kRightButton). Every change of
// held() is reported as it happens (to MouseDeviceButtons, in the window);
// the calls that return true reported one.
#pragma once

#include <cstdint>

class ButtonTracking {
 public:
  using Report = void (*)(uint8_t held);
  explicit ButtonTracking(Report report) : report_(report) {}

  uint8_t held() const { return held_; }
  bool in_doubt() const { return in_doubt_; }

  // A fresh window: nothing held, nothing in doubt.
  void Reset() { *this = ButtonTracking(report_); }

  bool Pressed(uint8_t button);
  bool Released(uint8_t button);
  // No wait-for-release loop may hang on a button let go elsewhere.
  bool FocusLost();
  // The window was hidden, shown, entered or given the focus.
  void Doubt() { in_doubt_ = true; }
  // While in doubt: what the device holds, whether the pointer is over the
  // window as it is shown, and what SDL believes is held.
  bool DeviceAsked(uint8_t device, bool over_window, uint8_t believed);

 private:
  bool Set(uint8_t held);

  Report report_;
  uint8_t held_ = 0;
  // Reported up when the focus went, still held on the device.
  uint8_t stale_ = 0;
  bool in_doubt_ = false;
};
