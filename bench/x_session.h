// A private X server for the benchmark and the fake input it sends to the
// program's window, as a user's mouse would.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

struct _XDisplay;

class XSession {
 public:
  XSession() = default;
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession();

  // Starts Xvfb on a free display number and connects to it; false when it
  // cannot, with the reason in error.
  bool Start(std::string& error);
  // ":N", for the DISPLAY of the program.
  const std::string& display() const { return display_name_; }
  // The X server's process, whose CPU the window's drawing costs too.
  pid_t server() const { return server_; }

  // Finds the program's window by its title within timeout_ms.
  bool FindWindow(const char* title, int timeout_ms);
  // Where the picture's top left corner lies on the screen, when it is not
  // a window of this server's own (a compositor's output shows it).
  void PlacePicture(int x, int y) {
    origin_x_ = x;
    origin_y_ = y;
  }
  // Moves the pointer to (x, y) of the 640x480 picture at 1x; returns the
  // monotonic time just before the request was sent.
  uint64_t MoveTo(int x, int y);
  // Presses or releases button 1 (left) or 3 (right).
  uint64_t Button(int button, bool down);
  // Moves the pointer to a screen corner outside any window.
  void Park();
  // The title of the window FindWindow found, now; empty when it has none.
  std::string Title();
  // Presses and releases a key (an X keysym name, "Left") in that window.
  void Key(const char* keysym);

 private:
  pid_t server_ = -1;
  _XDisplay* dpy_ = nullptr;
  std::string display_name_;
  int origin_x_ = 0, origin_y_ = 0;
  unsigned long window_ = 0;
};

uint64_t MonotonicMicros();
void SleepMicros(uint64_t micros);
