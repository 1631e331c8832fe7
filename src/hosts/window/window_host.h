// The host of the real program: a desktop window that shows the 640x480
// picture scaled by a whole factor, and takes the pointer and the two buttons
// from the machine's mouse.
#pragma once

#include <string>

#include "platform/seam/host.h"

// What the window program's command line asks of the window.
struct WindowSettings {
  bool fullscreen = false;
  int scale = 0;                // the window's first whole factor; 0: the largest that fits
  std::string pictures_folder;  // where Ctrl+F5 saves, made when missing; empty: here
  // Told the exit code when the program ends before any window was opened.
  void (*before_exit_without_window)(int code) = nullptr;
};

// Takes effect at the next opening of the display.
void ConfigureWindowHost(const WindowSettings& settings);

// The one window host of the process; the first call installs its SIGINT and
// SIGTERM handlers.
Host& WindowHost();
