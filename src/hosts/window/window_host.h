// The host of the real program: a desktop window that shows the 640x480
// picture scaled by a whole factor, and takes the pointer and the two buttons
// from the machine's mouse.
#pragma once

#include <cstdint>
#include <string>

#include "platform/seam/host.h"

// The keys of a window that plays a recording (rovos --play).
enum class PlayerKey : uint8_t {
  kPause,  // space: pause and play
  kBack,   // Left: 5 s back; with Shift, 0.1 s
  kForward,
  kBackStep,
  kForwardStep,
  kFaster,  // + and -
  kSlower,
  kTakeOver,  // T
  kMark,      // Ctrl+F6, after a take-over
};

// Where a window that shows a shell of another process sends its input, in
// place of the mouse driver: the pointer in picture pixels, the buttons
// held, and the player's keys.
class WindowInput {
 public:
  virtual void Moved(int x, int y) = 0;
  virtual void Buttons(uint8_t held) = 0;
  // Whether the key was taken.
  virtual bool Key(PlayerKey key) = 0;
  // A script plays: its pointer is drawn, and the system's cursor stays the
  // viewer's; after a take-over the shell's pointer is the viewer's.
  virtual bool Playing() const = 0;

 protected:
  ~WindowInput() = default;
};

// What the window program's command line asks of the window.
struct WindowSettings {
  bool fullscreen = false;
  int scale = 0;                // the window's first whole factor; 0: the largest that fits
  std::string pictures_folder;  // where Ctrl+F5 saves, made when missing; empty: here
  // Told the exit code when the program ends before any window was opened.
  void (*before_exit_without_window)(int code) = nullptr;
  // None: the input goes to this process's shell.
  WindowInput* input = nullptr;
};

// Takes effect at the next opening of the display.
void ConfigureWindowHost(const WindowSettings& settings);

// The title while no note or movie claims it (rovos --play's clock).
void ShowWindowTitle(const char* title);

// The one window host of the process; the first call installs its SIGINT and
// SIGTERM handlers.
Host& WindowHost();
