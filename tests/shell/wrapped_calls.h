// The shell's procedures that the random-input test wraps at link time
// (ld --wrap), each by its name and its linker (mangled) name. This list is
// the only place of those names: tests/CMakeLists.txt reads it for the
// linker's options, and random_shell.cpp declares the real procedures and
// its wrappers from it.
//
// The linker redirects only the calls that reach a procedure from another
// object file. A call inside the file that defines it is bound there and
// never passes the wrapper: CheckMenuDismiss's CloseStartMenu, the closing of
// the start menu by a click outside it (both in start_menu.cpp), is not seen,
// and only the closing by an entry (tracking.cpp) is counted.
#pragma once

// clang-format off
#define ROVOS_WRAPPED_CALLS(X)          \
  X(UpdateClock, _Z11UpdateClockv)       \
  X(AboutDialog, _Z11AboutDialogv)       \
  X(ColorDialog, _Z11ColorDialogv)       \
  X(ResolutionDialog, _Z16ResolutionDialogv) \
  X(ClockMenu, _Z9ClockMenuv)            \
  X(DesktopMenu, _Z11DesktopMenuv)       \
  X(CloseStartMenu, _Z14CloseStartMenuv)
// clang-format on
