/*
 * Gathers config.cfg and the font from the user's folder, writes them into a new scratch folder
 * and makes that the current one. EnterScratchFolder reads both before it changes the directory,
 * since the names are looked up in the current one. user_folder remembers the way back. An empty
 * scratch means no scratch run: LeaveScratchFolder then does nothing and WhereTheUserAsked hands
 * names back unchanged.
 */
#include "programs/rovos-replay/scratch_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/files/checked_open.h"
#include "platform/files/dos_names.h"
#include "platform/files/system_file.h"
#include "platform/files/system_folders.h"
#include "platform/files/write_all.h"
#include "platform/graphics/small_font.h"
#include "platform/textfile.h"
#include "programs/rovos-replay/scratch_end.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDefaultConfig[] = "3\r\n";

fs::path user_folder;
fs::path scratch;

// The font installed with the tool: beside it in a build folder, or in
// share/rovos beside bin/ of an installed or unpacked package.
std::optional<fs::path> InstalledFont() {
  std::error_code ec;
  const fs::path tool = PathFromUtf8(ProgramPath());
  if (tool.empty()) return std::nullopt;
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
  const int fd = OpenInputFile(Utf8FromPath(path).c_str());
  if (fd < 0) return std::nullopt;
  struct stat info;
  std::string bytes;
  // Asks the open descriptor, not the path, so the file checked is the file read.
  const bool read = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                    ReadAtMost(fd, kSmallFontFileMax + 1, bytes);
  close(fd);
  if (!read) return std::nullopt;
  return bytes;
}

bool WriteNew(const fs::path& path, const std::string& bytes) {
  const int fd = OpenSystemDescriptor(Utf8FromPath(path).c_str(), SystemOpen::kCreateNew);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes) == bytes.size();
  // close comes first in the test, so it runs after a failed write too, and its own failure counts
  // as one.
  return close(fd) == 0 && written;
}

}  // namespace

bool CurrentConfig(ConfigText& config, std::string& problem) {
  config.reset();
  const std::optional<fs::path> path = Here("config.cfg");
  if (!path) return true;
  const int fd = OpenInputFile(Utf8FromPath(*path).c_str());
  if (fd < 0) {
    // A dangling link or a loop is as missing to the copy.
    if (errno == ENOENT || errno == ELOOP) return true;
    problem = Utf8FromPath(*path) + ": " + OpenProblem(errno);
    return false;
  }
  std::string bytes;
  const bool read = ReadAtMost(fd, kReadLimit, bytes);
  // Saved before close, which may overwrite it.
  const int error = errno;
  close(fd);
  if (!read) {
    problem = Utf8FromPath(*path) + ": " + OpenProblem(error);
    return false;
  }
  config = std::move(bytes);
  return true;
}

bool EnterScratchFolder(const std::optional<ConfigText>& config, std::string& error) {
  // A config given with nothing inside stays empty, and no config.cfg is written; only a config
  // not given at all falls back to the current one or the default.
  ConfigText contents = config ? *config : ConfigText();
  if (!config) {
    if (!CurrentConfig(contents, error)) return false;
    // CurrentConfig also gives none for a dangling link. The second look tells that from a name
    // not found, and only the latter gets the default.
    if (!contents && !Here("config.cfg")) contents = kDefaultConfig;
  }
  std::optional<std::string> font;
  // The installed font stands in only when the name is not found here. A LITT.CHR that FontBytes
  // turns down leaves the scratch folder without a font.
  if (const std::optional<fs::path> here = Here("LITT.CHR"))
    font = FontBytes(*here);
  else if (const std::optional<fs::path> installed = InstalledFont())
    font = FontBytes(*installed);

  std::error_code ec;
  // Has to be taken before the directory changes. A failure stays in ec, which keeps the run from
  // entering the scratch folder below.
  user_folder = fs::current_path(ec);
  const std::string folder = MakeScratchFolder();
  if (folder.empty()) {
    error = "cannot make a scratch folder: " + std::generic_category().message(errno);
    return false;
  }
  scratch = PathFromUtf8(folder);
  // No font to copy counts as success; a failed font copy skips the config.
  bool made = !font || WriteNew(scratch / "LITT.CHR", *font);
  made = made && (!contents || WriteNew(scratch / "config.cfg", *contents));
  if (!made) ec = std::error_code(errno, std::generic_category());
  if (!ec) fs::current_path(scratch, ec);
  if (ec) {
    // Built before LeaveScratchFolder, which clears scratch.
    error = "cannot prepare the scratch folder " + Utf8FromPath(scratch) + ": " + ec.message();
    LeaveScratchFolder();
    return false;
  }
  return true;
}

void LeaveScratchFolder() {
  if (scratch.empty()) return;
  std::error_code ec;
  // Goes back first, as Windows does not remove a folder that is a process's current one.
  fs::current_path(user_folder, ec);
  RemoveScratchNow();
  scratch.clear();
}

std::string WhereTheUserAsked(const std::string& name) {
  // With the run begun in /home/a, pic.png becomes /home/a/pic.png; an absolute name stays as it
  // is.
  if (scratch.empty() || PathFromUtf8(name).is_absolute()) return name;
  return Utf8FromPath(user_folder / PathFromUtf8(name));
}
