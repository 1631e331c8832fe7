/*
 * Makes the temporary folder and removes it again, on a normal end or from a signal handler. Both
 * ways share scratch_path, a fixed buffer whose empty string means there is no folder to remove.
 * MakeScratchFolder fills it while the ending signals are blocked, and RemoveScratchNow empties
 * it.
 */
#include "programs/rovos-replay/scratch_end.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files/file_paths.h"
#include "programs/rovos-replay/scratch_folder.h"

namespace {

constexpr int kSignalsEnded[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalExitBase = 128;

// The folder, for the signal handler, which may not allocate.
char scratch_path[kPathMax];

}  // namespace

// Only what a signal handler may call: the folder's entries go, then the folder.
void RemoveScratchNow() {
  if (scratch_path[0] == '\0') return;
  const int dir = open(scratch_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    alignas(dirent64) char entries[4096];
    long got;
    while ((got = getdents64(dir, reinterpret_cast<dirent64*>(entries), sizeof entries)) > 0)
      for (long at = 0; at < got;) {
        const dirent64* entry = reinterpret_cast<const dirent64*>(entries + at);
        // Records differ in length, so each one's d_reclen leads to the next.
        at += entry->d_reclen;
        // Flag 0 removes files and links but no directories: the folder has to stay flat for rmdir
        // to succeed.
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
          unlinkat(dir, entry->d_name, 0);
      }
    close(dir);
  }
  rmdir(scratch_path);
  scratch_path[0] = '\0';
}

namespace {

void EndOnSignal(int signal) {
  RemoveScratchNow();
  // _exit runs no exit handlers and flushes no streams, which a signal handler may not do. SIGINT,
  // number 2, ends with 130.
  _exit(kSignalExitBase + signal);
}

}  // namespace

std::string MakeScratchFolder() {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "rovos-replay-XXXXXX").string();
  if (ec) return "";
  // A signal meanwhile would find a folder made but not yet known.
  sigset_t ended, before;
  sigemptyset(&ended);
  for (const int signal : kSignalsEnded) sigaddset(&ended, signal);
  sigprocmask(SIG_BLOCK, &ended, &before);
  // A size below kPathMax leaves room for the closing zero that the memcpy takes along.
  bool folder = pattern.size() < kPathMax && mkdtemp(pattern.data()) != nullptr;
  // Kept for the caller, as restoring the mask could change errno.
  const int folder_errno = errno;
  if (folder) std::memcpy(scratch_path, pattern.c_str(), pattern.size() + 1);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  errno = folder_errno;
  return folder ? pattern : "";
}

void EndCleanlyOnSignals() {
  struct sigaction action = {};
  action.sa_handler = EndOnSignal;
  sigemptyset(&action.sa_mask);
  // While one of these signals is handled the others wait, so the removal is not entered twice.
  for (const int signal : kSignalsEnded) sigaddset(&action.sa_mask, signal);
  for (const int signal : kSignalsEnded) sigaction(signal, &action, nullptr);
}
