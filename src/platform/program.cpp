#include "program.h"

#include <cstdlib>

#include "host.h"

void Halt(int exit_code) {
  CurrentHost().Exit(exit_code);
  std::abort();  // a host's Exit does not come back
}
