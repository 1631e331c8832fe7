// The shell's pointer held on its picture pixel through a change of the
// window (Alt+Enter both ways, --fullscreen, maximised and back, a resize),
// for every window host.
//
// Once the change has placed the picture anew, the system pointer is warped
// to the shell's pointer in the new placement, where the window system lets
// a program move it (X11, Windows); the window system's reports of the
// pointer before the warp's own are the change's, no move of the user's. A
// resize warps only a pointer over the window, which it is not while the
// user drags the window's border. Where the pointer cannot be moved
// (Wayland), the shell's pointer stays until the user moves, then goes to
// where the pointer is; the compositor's report of a still pointer as it
// enters the changed window anew is no move.
#pragma once

#include <cstdint>

// The mode a change of the window goes to; a maximised window has any size.
enum class ChangeTo : uint8_t { kAnySize, kFullScreen, kWindow };

// The window's size and its screen's, in the window system's units; a
// screen of 0 x 0 is not known.
struct WindowShape {
  int width, height;
  int screen_width, screen_height;
};

class PointerHold {
 public:
  // A fresh window, on a system that can warp the pointer or not.
  void Reset(bool can_warp);

  // A change of the window is under way. Going to full screen, the window's
  // size before it is what a change back to a window waits for.
  void Hold(ChangeTo to);
  void RememberWindowed(int width, int height);

  // The picture was placed anew in a window of that shape, with the pointer
  // over the window or not: true when the system pointer is to be warped
  // now. A placement not yet of the new mode keeps the hold for the next.
  bool Placed(const WindowShape& shape, bool pointer_over_window);
  // The window moved after the warp (a window manager puts a restored
  // window back in its place), its output unchanged or not: true when the
  // warp is to follow it. A new size to come warps once it is drawn.
  bool Moved(bool output_unchanged);
  // Where a warp put the pointer: in the window and on the screen.
  void Warped(int x, int y, int screen_x, int screen_y);
  // The pointer came over the window: a report that follows it while a
  // change is held, where nothing warps, is the change's.
  void Entered();

  // Whether a report of the pointer at window (x, y), with the window at
  // (window_x, window_y) on the screen as the report came, is the user's
  // own move.
  bool UsersMove(int x, int y, int window_x, int window_y);

 private:
  bool InNewMode(const WindowShape& shape) const;
  void Release();

  bool can_warp_ = false;
  bool through_change_ = false;  // a change of mode is under way
  ChangeTo to_ = ChangeTo::kAnySize;
  bool warp_pending_ = false;  // the pointer was warped after it
  bool warp_seen_ = false;     // and the warp's own report has come
  int reports_ignored_ = 0;
  // Where nothing warps: a change since the user's last move, and the
  // pointer entering the window since.
  bool unwarped_change_ = false;
  bool entered_ = false;
  int warped_x_ = 0, warped_y_ = 0;                // where the warp put it, in the window
  int warped_screen_x_ = 0, warped_screen_y_ = 0;  // and on the screen
  // The last report taken for the user's, in the window.
  int users_x_ = -1, users_y_ = -1;
  // The window's size before it went full screen.
  int windowed_w_ = 0, windowed_h_ = 0;
};
