// The parts of the checked opens every system shares: bounded reads of the
// descriptor they give, and the words for their refusals.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/checked_open.h"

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
