/*
 * Finds the program through /proc and makes scratch folders and files in the system's temporary
 * folder.
 */
#include "platform/files/system_folders.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

std::string ProgramPath() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.string();
}

std::string MakeTemporaryFolder(const std::string& prefix) {
  std::error_code error;
  std::string pattern =
      (std::filesystem::temp_directory_path(error) / (prefix + "XXXXXX")).string();
  // mkdtemp overwrites the six X's in pattern itself, so pattern then holds the finished path.
  if (error || mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

int OpenUnnamedTemporaryFile() {
  std::error_code ec;
  const std::string folder = std::filesystem::temp_directory_path(ec).string();
  if (ec) return -1;
  // Not every file system supports O_TMPFILE, so a failure falls back to a named file that is
  // unlinked at once and lives on through its descriptor.
  const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string name = folder + "/rovos-replay-script-XXXXXX";
  const int named = mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) unlink(name.c_str());
  return named;
}
