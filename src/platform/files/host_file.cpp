/*
 * Turns each HostOpen into open flags, and fills closed standard descriptors with /dev/null, so
 * that a file opened later does not get number 0, 1 or 2 and receive stray output.
 */
#include "platform/files/host_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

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
      return O_WRONLY | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

}  // namespace

std::FILE* OpenHostFile(const char* path, const char* mode) {
  return std::fopen(path, mode);
}

int OpenHostDescriptor(const char* path, HostOpen how) {
  // The mode counts only when the file is made, and the umask cuts it: 0666 under 022 gives 0644.
  return open(path, FlagsFor(how) | O_CLOEXEC, kNewFileMode);
}

void RemoveHostFile(const char* path) {
  unlink(path);
}

void TakeMissingStandardDescriptors() {
  // Goes upwards because open gives the lowest free number: with 0 and 2 closed, 0 is filled
  // first, then 2.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: fd itself, those below it being open now.
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}
