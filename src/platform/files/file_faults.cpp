/*
 * Holds one fault slot per step in a static array; arming a step overwrites its slot, and asking
 * uses the fault up.
 */
#include "platform/files/file_faults.h"

#include <cerrno>

namespace {

// kRename must stay the last step, or faults is too short.
constexpr int kSteps = static_cast<int>(FileStep::kRename) + 1;

struct Fault {
  bool due = false;
  int system_errno = 0;
} faults[kSteps];

}  // namespace

void InjectFileFault(FileStep step, int system_errno) {
  faults[static_cast<int>(step)] = {true, system_errno};
}

void ClearFileFaults() {
  for (Fault& fault : faults) fault = Fault{};
}

bool FileFaultAt(FileStep step) {
  Fault& fault = faults[static_cast<int>(step)];
  if (!fault.due) return false;
  fault.due = false;
  errno = fault.system_errno;
  return true;
}
