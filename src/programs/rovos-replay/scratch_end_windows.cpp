// The scratch folder's end on Windows: Ctrl+C or a closed console removes
// it before the program ends, as a signal does on Linux.
#include <windows.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/files/system_folders.h"
#include "programs/rovos-replay/scratch_end.h"
#include "programs/rovos-replay/scratch_folder.h"

namespace {

// Guarded by lock: the console's handler runs on a thread of its own.
std::mutex lock;
std::string scratch_path;

BOOL WINAPI EndOnConsoleEvent(DWORD) {
  RemoveScratchNow();
  // Windows' own end follows: the program ends as it would have.
  return FALSE;
}

}  // namespace

std::string MakeScratchFolder() {
  const std::lock_guard<std::mutex> held(lock);
  scratch_path = MakeTemporaryFolder("rovos-replay-");
  return scratch_path;
}

void RemoveScratchNow() {
  const std::lock_guard<std::mutex> held(lock);
  if (scratch_path.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(PathFromUtf8(scratch_path), ec);
  scratch_path.clear();
}

void EndCleanlyOnSignals() {
  SetConsoleCtrlHandler(EndOnConsoleEvent, TRUE);
}
