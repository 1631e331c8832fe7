#include "platform/files/file_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// As many links as the system itself follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;
}  // namespace

// Follows symbolic links from name to the file a rewrite replaces, which need
// not exist yet: the link stays, and what it names is replaced. False, with
// errno set, when the chain cannot be followed.
bool ResolveLinks(const char* name, char* out) {
  if (!JoinPath(out, {name})) return false;
  for (int hops = 0;; ++hops) {
    struct stat info;
    if (lstat(out, &info) != 0) return errno == ENOENT;
    if (!S_ISLNK(info.st_mode)) return true;
    if (hops == kMaxLinkHops) {
      errno = ELOOP;
      return false;
    }
    char link[kPathMax];
    const ssize_t length = readlink(out, link, sizeof link);
    if (length < 0) return false;
    if (length == 0) {
      errno = ENOENT;
      return false;
    }
    if (static_cast<std::size_t>(length) == sizeof link) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string_view next(link, static_cast<std::size_t>(length));
    char joined[kPathMax];
    // A relative link is read from the directory the link lies in.
    if (!JoinPath(joined, {next.front() == '/' ? std::string_view() : DirectoryOf(out), next}))
      return false;
    std::memcpy(out, joined, std::strlen(joined) + 1);
  }
}

// After the rename, the directory entry itself is put on the disk. The new
// file is in place by then whatever happens, so a failure here is not one.
void SyncDirectoryOf(const char* path) {
  char directory[kPathMax];
  const std::string_view part = DirectoryOf(path);
  if (!JoinPath(directory, {part.empty() ? std::string_view(".") : part})) return;
  const int fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}
