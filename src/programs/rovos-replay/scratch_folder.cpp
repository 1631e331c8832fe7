#include "programs/rovos-replay/scratch_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files/checked_open.h"
#include "platform/files/dos_names.h"
#include "platform/files/write_all.h"
#include "platform/graphics/small_font.h"
#include "platform/textfile.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDefaultConfig[] = "3\r\n";
constexpr int kSignalsEnded[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalExitBase = 128;

fs::path user_folder;
fs::path scratch;
// The same, for the signal handler, which may not allocate.
char scratch_path[kPathMax];

// The font installed with the tool: beside it in a build folder, or in
// share/rovos beside bin/ of an installed or unpacked package.
std::optional<fs::path> InstalledFont() {
  std::error_code ec;
  const fs::path tool = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  for (const fs::path& font :
       {tool.parent_path() / "LITT.CHR", tool.parent_path() / "../share/rovos/LITT.CHR"})
    if (fs::is_regular_file(font, ec)) return font;
  return std::nullopt;
}

std::optional<fs::path> Here(const char* name) {
  char found[kDosNameMax];
  if (!FindDosName(name, found)) return std::nullopt;
  return fs::path(found);
}

// The font as the shell reads it: a regular file, and no longer than a valid
// font, for a longer one is as damaged in the copy; anything else is no font.
std::optional<std::string> FontBytes(const fs::path& path) {
  const int fd = OpenInputFile(path.c_str());
  if (fd < 0) return std::nullopt;
  struct stat info;
  std::string bytes;
  const bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                    ReadAtMost(fd, kSmallFontFileMax + 1, bytes);
  close(fd);
  if (!read) return std::nullopt;
  return bytes;
}

bool WriteNew(const fs::path& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes) == bytes.size();
  return close(fd) == 0 && written;
}

// Only what a signal handler may call: the folder's entries go, then the folder.
void RemoveScratchNow() {
  if (scratch_path[0] == '\0') return;
  const int dir = open(scratch_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    alignas(dirent64) char entries[4096];
    long got;
    while ((got = getdents64(dir, reinterpret_cast<dirent64*>(entries), sizeof entries)) > 0)
      for (long at = 0; at < got;) {
        const dirent64* entry = reinterpret_cast<const dirent64*>(entries + at);
        at += entry->d_reclen;
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
          unlinkat(dir, entry->d_name, 0);
      }
    close(dir);
  }
  rmdir(scratch_path);
  scratch_path[0] = '\0';
}

void EndOnSignal(int signal) {
  RemoveScratchNow();
  _exit(kSignalExitBase + signal);
}

}  // namespace

bool CurrentConfig(ConfigText& config, std::string& problem) {
  config.reset();
  const std::optional<fs::path> path = Here("config.cfg");
  if (!path) return true;
  const int fd = OpenInputFile(path->c_str());
  if (fd < 0) {
    // A dangling link or a loop is as missing to the copy.
    if (errno == ENOENT || errno == ELOOP) return true;
    problem = path->string() + ": " + OpenProblem(errno);
    return false;
  }
  std::string bytes;
  const bool read = ReadAtMost(fd, kReadLimit, bytes);
  const int error = errno;
  close(fd);
  if (!read) {
    problem = path->string() + ": " + OpenProblem(error);
    return false;
  }
  config = std::move(bytes);
  return true;
}

bool EnterScratchFolder(const std::optional<ConfigText>& config, std::string& error) {
  ConfigText contents = config ? *config : ConfigText();
  if (!config) {
    if (!CurrentConfig(contents, error)) return false;
    if (!contents && !Here("config.cfg")) contents = kDefaultConfig;
  }
  std::optional<std::string> font;
  if (const std::optional<fs::path> here = Here("LITT.CHR"))
    font = FontBytes(*here);
  else if (const std::optional<fs::path> installed = InstalledFont())
    font = FontBytes(*installed);

  std::error_code ec;
  user_folder = fs::current_path(ec);
  std::string pattern = (fs::temp_directory_path(ec) / "rovos-replay-XXXXXX").string();
  // A signal meanwhile would find a folder made but not yet known.
  sigset_t ended, before;
  sigemptyset(&ended);
  for (const int signal : kSignalsEnded) sigaddset(&ended, signal);
  sigprocmask(SIG_BLOCK, &ended, &before);
  const bool folder = !ec && pattern.size() < kPathMax && mkdtemp(pattern.data()) != nullptr;
  const int folder_errno = errno;
  if (folder) std::memcpy(scratch_path, pattern.c_str(), pattern.size() + 1);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (!folder) {
    error = "cannot make a scratch folder: " + std::generic_category().message(folder_errno);
    return false;
  }
  scratch = pattern;
  bool made = !font || WriteNew(scratch / "LITT.CHR", *font);
  made = made && (!contents || WriteNew(scratch / "config.cfg", *contents));
  if (!made) ec = std::error_code(errno, std::generic_category());
  if (!ec) fs::current_path(scratch, ec);
  if (ec) {
    error = "cannot prepare the scratch folder " + scratch.string() + ": " + ec.message();
    LeaveScratchFolder();
    return false;
  }
  return true;
}

void LeaveScratchFolder() {
  if (scratch.empty()) return;
  std::error_code ec;
  fs::current_path(user_folder, ec);
  RemoveScratchNow();
  scratch.clear();
}

void EndCleanlyOnSignals() {
  struct sigaction action = {};
  action.sa_handler = EndOnSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignalsEnded) sigaddset(&action.sa_mask, signal);
  for (const int signal : kSignalsEnded) sigaction(signal, &action, nullptr);
}

std::string WhereTheUserAsked(const std::string& name) {
  if (scratch.empty() || fs::path(name).is_absolute()) return name;
  return (user_folder / name).string();
}
