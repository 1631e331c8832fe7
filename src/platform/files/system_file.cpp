/*
 * Opens and removes files through the POSIX calls, with SystemOpen mapped to open flags, and fills
 * standard descriptors that are closed at the start.
 */
#include "platform/files/system_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The process umask narrows this: with 022 a new file gets 0644.
constexpr int kNewFileMode = 0666;

int FlagsFor(SystemOpen how) {
  switch (how) {
    case SystemOpen::kRead:
      return O_RDONLY;
    case SystemOpen::kReadWithoutWaiting:
      return O_RDONLY | O_NONBLOCK;
    case SystemOpen::kAppend:
      return O_WRONLY | O_CREAT | O_APPEND;
    case SystemOpen::kReplace:
      return O_WRONLY | O_CREAT | O_TRUNC;
    case SystemOpen::kCreateNew:
      return O_WRONLY | O_CREAT | O_EXCL;
  }
  return O_RDONLY;
}

}  // namespace

std::FILE* OpenSystemFile(const char* path, const char* mode) {
  return std::fopen(path, mode);
}

int OpenSystemDescriptor(const char* path, SystemOpen how) {
  return open(path, FlagsFor(how) | O_CLOEXEC, kNewFileMode);
}

void RemoveSystemFile(const char* path) {
  unlink(path);
}

void TakeMissingStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // Only EBADF means the number is closed; any other answer leaves it alone.
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number: fd itself, those below it being open now.
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}
