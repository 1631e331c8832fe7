#include "platform/files/rewrite_temps.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/files/file_paths.h"
#include "platform/textfile.h"

namespace {

constexpr char kRandomPart[] = "XXXXXX";
constexpr std::size_t kRandomLength = sizeof kRandomPart - 1;

// The writer's id in a temporary file's name of target's folder, or 0 when
// the name is not one of target's temporary files.
pid_t WriterOf(std::string_view name, std::string_view base) {
  // "." base "." digits "." six characters
  if (name.size() < base.size() + 2 || name[0] != '.' || name.substr(1, base.size()) != base ||
      name[base.size() + 1] != '.')
    return 0;
  name.remove_prefix(base.size() + 2);
  if (name.size() < kRandomLength + 2 || name[name.size() - kRandomLength - 1] != '.') return 0;
  const std::string_view digits = name.substr(0, name.size() - kRandomLength - 1);
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return 0;
  return pid;
}

bool Runs(pid_t pid) {
  // EPERM: it runs, as another user.
  return kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

bool TempNameFor(std::string_view target, char* out) {
  const std::string_view directory = DirectoryOf(target);
  char pid[16];
  const auto result = std::to_chars(pid, pid + sizeof pid, static_cast<long>(getpid()));
  return JoinPath(
      out, {directory, ".", target.substr(directory.size()), ".",
            std::string_view(pid, static_cast<std::size_t>(result.ptr - pid)), ".", kRandomPart});
}

void RemoveDeadWritersTemps(std::string_view target) {
  const std::string_view directory = DirectoryOf(target);
  const std::string_view base = target.substr(directory.size());
  char folder[kPathMax];
  if (!JoinPath(folder, {directory.empty() ? std::string_view(".") : directory})) return;
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The entries are read straight into this buffer: a save allocates nothing.
  alignas(dirent64) char entries[4096];
  for (;;) {
    const long got = getdents64(fd, reinterpret_cast<dirent64*>(entries), sizeof entries);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      const dirent64* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      const pid_t writer = WriterOf(entry->d_name, base);
      if (writer != 0 && !Runs(writer)) unlinkat(fd, entry->d_name, 0);
    }
  }
  close(fd);
}
