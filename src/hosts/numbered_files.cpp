/*
 * Looks for the lowest number free under both extensions, then creates the file to claim it.
 */
#include "numbered_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr int kLastNumber = 9999;
// Every kind of file that takes a number.
constexpr const char* kNumberedExtensions[] = {"png", "gif"};

bool NumberTaken(int n) {
  for (const char* extension : kNumberedExtensions) {
    char name[32];
    std::snprintf(name, sizeof name, "rovos-%04d.%s", n, extension);
    if (access(name, F_OK) == 0) return true;
  }
  return false;
}

}  // namespace

int ClaimNumberedFile(const char* extension, char* name, std::size_t size) {
  for (int n = 1; n <= kLastNumber; ++n) {
    if (NumberTaken(n)) continue;
    std::snprintf(name, size, "rovos-%04d.%s", n, extension);
    // O_EXCL fails if the name appeared since the check; that number is skipped, while another
    // error ends the search.
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return 0;
    close(fd);
    return n;
  }
  // A missing png beside a taken gif leaves ENOENT from access.
  errno = EEXIST;
  return 0;
}
