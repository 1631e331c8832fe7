/*
 * Keeps one mask of held buttons and sends each change through Set, which reports only a mask
 * unlike the last; stale_ marks buttons whose release must be seen before they count again.
 */
#include "hosts/window/button_tracking.h"

bool ButtonTracking::Set(uint8_t held) {
  if (held == held_) return false;
  held_ = held;
  report_(held);
  return true;
}

bool ButtonTracking::Pressed(uint8_t button) {
  stale_ &= uint8_t(~button);
  return Set(held_ | button);
}

bool ButtonTracking::Released(uint8_t button) {
  // The release of a press SDL dropped: the press is reported before it.
  if (in_doubt_ && button != 0 && !(held_ & button) && !(stale_ & button)) {
    Set(held_ | button);
    return Set(held_ & ~button);
  }
  stale_ &= uint8_t(~button);
  return Set(held_ & ~button);
}

bool ButtonTracking::FocusLost() {
  stale_ |= held_;
  in_doubt_ = true;
  return Set(0);
}

bool ButtonTracking::DeviceAsked(uint8_t device, bool over_window, uint8_t believed) {
  if (!in_doubt_) return false;
  stale_ &= device;
  uint8_t held = held_ & device;
  if (over_window) held |= device & ~stale_;
  const bool changed = Set(held);
  // Doubt ends only when nothing is stale and the device, SDL and held_ agree.
  if (stale_ == 0 && held_ == device && believed == device) in_doubt_ = false;
  return changed;
}
