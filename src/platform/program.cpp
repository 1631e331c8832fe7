#include "platform/program.h"

#include <cstdlib>

#include "platform/seam/host.h"
#include "platform/seam/program_end.h"

void Halt(int exit_code) {
  FinishProgram(exit_code);
  CurrentHost().Exit(exit_code);
  std::abort();  // a host's Exit does not come back
}
