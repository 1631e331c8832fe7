// Script steps and probes shared by the tests of the two popups that slide
// out of a right click: the desktop menu and the clock menu.
#pragma once

#include <sstream>
#include <string>

#include "dialogs/context_menu.h"
#include "dialogs/desktop_menu.h"
#include "shell_harness.h"

inline std::string RightClick(int x, int y) {
  return ClickAt(x, y, "right");
}
// Long enough for either slide: 41 steps of the clock menu, 51 of the desktop menu.
inline constexpr char kSlideDone[] = "wait 300\n";

// Whether the last popup is done, and where the desktop menu last opened.
inline std::string PopupState() {
  std::ostringstream s;
  s << PopupDone << " " << PopupX << "," << PopupY;
  return s.str();
}
// A right click at (x, y) on the fresh desktop: shots "before" it and "after"
// its slide, then the popup's state probed as "state". PopupDone is set first,
// as a closed popup leaves it, so that a popup that opens shows as a 0.
inline ShellRun RightClickOnce(int x, int y) {
  ShellSetup setup{.script = std::string("wait 100\nprobe done\nshot before\n") + RightClick(x, y) +
                             kSlideDone + "shot after\nprobe state\n"};
  setup.probes["done"] = [] {
    PopupDone = true;
    return std::string();
  };
  setup.probes["state"] = PopupState;
  return RunShell(setup);
}
