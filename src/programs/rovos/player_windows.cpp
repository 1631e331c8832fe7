// Windows has no fork for a fresh shell at each seek: --play is not there yet.
#include <cstdio>

#include "programs/rovos/player.h"

int PlayInWindow(const WindowOptions&, const std::string&, WindowSettings, const std::string&) {
  std::fprintf(stderr, "rovos: --play is not there yet on Windows; rovos-replay plays a script\n");
  return 64;
}
