#include "platform/program.h"

#include <cstdlib>

#include "platform/seam/host.h"

void Halt(int exit_code) {
  CurrentHost().Exit(exit_code);
  std::abort();  // a host's Exit does not come back
}
