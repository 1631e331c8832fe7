/*
 * Calls write again on the unsent rest until nothing remains or a call fails or takes nothing.
 */
#include "platform/files/write_all.h"

#include <unistd.h>

#include <cerrno>

std::size_t WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A zero return need not set errno, so an older error could pass for this one.
      if (n == 0) errno = 0;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}
