/*
 * Opens and removes files by plain POSIX calls; each HostOpen value becomes one set of open flags.
 */
#include "platform/files/host_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// The umask still takes bits off this, and it counts only when O_CREAT makes the file.
constexpr int kNewFileMode = 0666;

int FlagsFor(HostOpen how) {
  switch (how) {
    case HostOpen::kRead:
      return O_RDONLY;
    case HostOpen::kReadWithoutWaiting:
      return O_RDONLY | O_NONBLOCK;
    case HostOpen::kAppend:
      return O_WRONLY | O_CREAT | O_APPEND;
    case HostOpen::kReplace:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case HostOpen::kCreateNew:
      // O_EXCL refuses a symbolic link too, even a dangling one.
      return O_WRONLY | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

}  // namespace

std::FILE* OpenHostFile(const char* path, const char* mode) {
  return std::fopen(path, mode);
}

int OpenHostDescriptor(const char* path, HostOpen how) {
  return open(path, FlagsFor(how) | O_CLOEXEC, kNewFileMode);
}

void RemoveHostFile(const char* path) {
  unlink(path);
}
