#include "platform/files/checked_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

bool ReadAtMost(int fd, std::size_t limit, std::string& bytes) {
  bytes.clear();
  char chunk[16 * 1024];
  while (bytes.size() < limit) {
    const std::size_t want = std::min(sizeof chunk, limit - bytes.size());
    const ssize_t got = read(fd, chunk, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

std::string OpenProblem(int error) {
  switch (error) {
    case EEXIST:
      return "the file exists";
    case ELOOP:
      return "it is a symbolic link";
    case ENXIO:
      return "it is a pipe, a socket or a device, not a file";
    default:
      return std::strerror(error);
  }
}
