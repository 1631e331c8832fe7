#include "platform/files/rewrite_temps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/checked_open.h"
#include "platform/files/file_paths.h"
#include "platform/files/replace_file.h"
#include "platform/files/temp_names.h"

namespace {

constexpr char kRandomPart[] = "XXXXXX";
constexpr mode_t kNewFileMode = 0666;
// A name taken meanwhile by a cleaner that found its lock free is made anew.
constexpr int kMakeTries = 16;

bool TempNameFor(std::string_view target, char* out) {
  const std::string_view directory = DirectoryOf(target);
  char pid[16];
  const auto result = std::to_chars(pid, pid + sizeof pid, static_cast<long>(getpid()));
  return JoinPath(
      out, {directory, ".", target.substr(directory.size()), kTempMark,
            std::string_view(pid, static_cast<std::size_t>(result.ptr - pid)), ".", kRandomPart});
}

// Whether the name still names the file fd is open on.
bool StillNamed(int fd, const char* name) {
  struct stat open_file, named;
  return fstat(fd, &open_file) == 0 && open_file.st_nlink > 0 && lstat(name, &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

}  // namespace

int MakeLockedTemp(std::string_view target, char* out) {
  for (int tries = 0; tries < kMakeTries; ++tries) {
    if (!TempNameFor(target, out)) return -1;
    const int fd = mkostemp(out, O_CLOEXEC);
    if (fd < 0) return -1;
    // Between the making and the lock a cleaner may have taken the file for
    // a dead writer's; once locked, what is still named is ours for good.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, out)) return fd;
    close(fd);
  }
  errno = EAGAIN;
  return -1;
}

void RemoveDeadWritersTemps(std::string_view target) {
  const std::string_view directory = DirectoryOf(target);
  const std::string_view base = target.substr(directory.size());
  char folder[kPathMax];
  if (!JoinPath(folder, {directory.empty() ? std::string_view(".") : directory})) return;
  const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  // The entries are read straight into this buffer: a save allocates nothing.
  alignas(dirent64) char entries[4096];
  for (;;) {
    const long got = getdents64(dir, reinterpret_cast<dirent64*>(entries), sizeof entries);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const dirent64* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      if (!IsTempNameOf(entry->d_name, base)) continue;
      // Never through a link, never waiting on a pipe: only our own kind of
      // file. Open for writing, as a lock over NFS needs.
      const int fd = openat(dir, entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat open_file, named;
      // Its writer is gone when its lock is free; it is removed while we hold
      // the lock, and only if the name still names the file we locked.
      if (fstat(fd, &open_file) == 0 && S_ISREG(open_file.st_mode) &&
          flock(fd, LOCK_EX | LOCK_NB) == 0 &&
          fstatat(dir, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino)
        unlinkat(dir, entry->d_name, 0);
      close(fd);
    }
  }
  close(dir);
}

bool ReplaceFileThroughTemp(const std::string& path, const std::function<bool(const char*)>& write,
                            std::string& why) {
  struct stat info;
  // A link is replaced by the new file, as a rename does; a folder or a
  // device is refused.
  if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    why = OpenProblem(S_ISDIR(info.st_mode) ? EISDIR : ENXIO);
    return false;
  }
  RemoveDeadWritersTemps(path);
  char temp[kPathMax];
  const int lock = MakeLockedTemp(path, temp);
  if (lock < 0) {
    why = std::strerror(errno);
    return false;
  }
  const mode_t mask = umask(0);
  umask(mask);
  errno = 0;
  bool written = fchmod(lock, kNewFileMode & ~mask) == 0 && write(temp);
  // The temporary file stays locked until it has its name.
  written = written && rename(temp, path.c_str()) == 0;
  if (!written) {
    why = std::strerror(errno != 0 ? errno : EIO);
    unlink(temp);
  }
  close(lock);
  return written;
}

int OpenOutputBeside(const std::string& path, std::string& temp) {
  temp.clear();
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    if (S_ISCHR(info.st_mode)) return OpenOutputFile(path.c_str(), true);
    errno = S_ISLNK(info.st_mode) ? ELOOP : S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
    return -1;
  }
  RemoveDeadWritersTemps(path);
  char name[kPathMax];
  const int fd = MakeLockedTemp(path, name);
  if (fd < 0) return -1;
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd, kNewFileMode & ~mask) != 0) {
    const int error = errno;
    unlink(name);
    close(fd);
    errno = error;
    return -1;
  }
  temp = name;
  return fd;
}

bool PutOutputInPlace(int, const std::string& temp, const std::string& path) {
  return rename(temp.c_str(), path.c_str()) == 0;
}
