#include "platform/files/checked_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr mode_t kNewFileMode = 0666;

// Whether an open file is of a kind we use; errno set when not.
bool Acceptable(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  if (S_ISREG(info.st_mode) || S_ISCHR(info.st_mode)) return true;
  errno = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
  return false;
}

int Checked(int fd, bool blocking) {
  if (fd < 0) return -1;
  if (!Acceptable(fd)) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  if (blocking) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int OpenOutputFile(const char* path, bool replace) {
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = open(path, kFlags | O_CREAT | O_EXCL, kNewFileMode);
  if (fd >= 0 || errno != EEXIST) return Checked(fd, true);
  struct stat info;
  if (lstat(path, &info) != 0) return -1;
  if (S_ISLNK(info.st_mode)) {
    errno = ELOOP;
    return -1;
  }
  if (S_ISREG(info.st_mode) && !replace) {
    errno = EEXIST;
    return -1;
  }
  // A pipe without a reader fails here at once; with one, fstat refuses it.
  // Emptying waits for the check: a device has nothing to empty.
  fd = Checked(open(path, kFlags), true);
  if (fd >= 0 && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int OpenInputFile(const char* path) {
  return Checked(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC), false);
}
