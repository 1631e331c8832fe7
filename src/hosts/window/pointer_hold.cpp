#include "hosts/window/pointer_hold.h"

#include <cstdlib>

namespace {

// Reports of the pointer after a change of mode are the change's until the
// warp's own report, for so many reports at most.
constexpr int kMostReportsBeforeWarp = 4;

}  // namespace

void PointerHold::Reset(bool can_warp) {
  *this = PointerHold();
  can_warp_ = can_warp;
}

void PointerHold::Release() {
  through_change_ = false;
  to_ = ChangeTo::kAnySize;
  warp_pending_ = false;
  warp_seen_ = false;
  reports_ignored_ = 0;
  unwarped_change_ = false;
  entered_ = false;
  warped_x_ = warped_y_ = warped_screen_x_ = warped_screen_y_ = 0;
}

void PointerHold::Hold(ChangeTo to) {
  Release();
  through_change_ = true;
  unwarped_change_ = !can_warp_;
  to_ = to;
}

void PointerHold::RememberWindowed(int width, int height) {
  windowed_w_ = width;
  windowed_h_ = height;
}

// Whether the window has the size of the mode the change goes to. Back from
// full screen the window system may tell the window at its new place with
// the old size first; the picture placed on that is no place to warp to.
bool PointerHold::InNewMode(const WindowShape& shape) const {
  if (to_ == ChangeTo::kAnySize || shape.screen_width <= 0 || shape.screen_height <= 0) return true;
  const bool screen_sized =
      shape.width == shape.screen_width && shape.height == shape.screen_height;
  if (to_ == ChangeTo::kFullScreen) return screen_sized;
  return !screen_sized || (shape.width == windowed_w_ && shape.height == windowed_h_);
}

bool PointerHold::Placed(const WindowShape& shape, bool pointer_over_window) {
  const bool held = through_change_ || warp_pending_;
  if (!can_warp_) {
    // The reports after the change tell whether the user moved.
    through_change_ = false;
    return false;
  }
  if (!held && !pointer_over_window) {
    Release();
    return false;
  }
  if (through_change_ && !InNewMode(shape)) return false;
  through_change_ = false;
  reports_ignored_ = 0;
  warp_seen_ = false;
  // A placement after the warp warps again.
  warp_pending_ = true;
  return true;
}

bool PointerHold::Moved(bool output_unchanged) {
  if (!warp_pending_ || !output_unchanged) return false;
  warp_seen_ = false;
  reports_ignored_ = 0;
  return true;
}

void PointerHold::Warped(int x, int y, int screen_x, int screen_y) {
  warped_x_ = x;
  warped_y_ = y;
  warped_screen_x_ = screen_x;
  warped_screen_y_ = screen_y;
}

// While a change is held, the window system repeats the last position for a
// still pointer under the changed window: never a move. Until the warp's own
// report the other reports are the change's too, told against a window place
// the window system has not settled; so is every report of the pointer where
// the warp put it, in the window or on the screen, wherever the window has
// moved. After the warp's report, the first elsewhere is the user's. A
// change refused may bring no placement nor warp: a few reports on, the
// pointer is the user's again.
void PointerHold::Entered() {
  if (unwarped_change_) entered_ = true;
}

// Where nothing warps, the compositor tells a still pointer under the
// changed window by entering it anew there: that report, and its repeats,
// are the change's; any other is the user's.
bool PointerHold::UsersMove(int x, int y, int window_x, int window_y) {
  if (unwarped_change_) {
    if (entered_) {
      entered_ = false;
      users_x_ = x;
      users_y_ = y;
      return false;
    }
    if (x == users_x_ && y == users_y_) return false;
    Release();
    users_x_ = x;
    users_y_ = y;
    return true;
  }
  const bool held = (through_change_ && can_warp_) || warp_pending_;
  if (held && x == users_x_ && y == users_y_) return false;
  if (warp_pending_) {
    const int sx = window_x + x, sy = window_y + y;
    const bool at_warp =
        (std::abs(x - warped_x_) <= 1 && std::abs(y - warped_y_) <= 1) ||
        (std::abs(sx - warped_screen_x_) <= 1 && std::abs(sy - warped_screen_y_) <= 1);
    if (at_warp) {
      // Where the pointer now rests, repeated when the window changes again.
      warp_seen_ = true;
      users_x_ = x;
      users_y_ = y;
      return false;
    }
    if (!warp_seen_ && ++reports_ignored_ <= kMostReportsBeforeWarp) return false;
    Release();
  } else if (held && ++reports_ignored_ <= kMostReportsBeforeWarp) {
    return false;
  } else if (held) {
    Release();
  }
  users_x_ = x;
  users_y_ = y;
  return true;
}
