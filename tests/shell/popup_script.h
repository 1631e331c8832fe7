// Script steps and probes shared by the tests of the two popups that slide
// out of a right click: the desktop menu and the clock menu.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "dialogs/context_menu.h"
#include "dialogs/desktop_menu.h"
#include "shell_harness.h"

inline std::string RightClick(int x, int y) {
  return ClickAt(x, y, "right");
}
// Long enough for either slide: 41 steps of the clock menu, 51 of the desktop menu.
inline constexpr char kSlideDone[] = "wait 300\n";

// Whether the last popup is done, and where the desktop menu last opened,
// read inside the shell.
struct PopupState {
  bool done = false;
  int x = 0, y = 0;
  bool operator==(const PopupState&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const PopupState& s) {
  return out << "{done " << s.done << ", at " << s.x << "," << s.y << "}";
}
inline PopupState ReadPopupState() {
  return {PopupDone, PopupX, PopupY};
}
// The popup's state as probed once; x -1 when it never was.
inline PopupState PopupStateOf(const ShellRun& run) {
  const std::vector<PopupState> states = run.Probed<PopupState>("state");
  return states.empty() ? PopupState{.x = -1} : states.at(0);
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
  AddProbe(setup, "state", ReadPopupState);
  return RunShell(setup);
}
