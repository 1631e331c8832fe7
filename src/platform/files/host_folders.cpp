/*
 * Finds the running program's file and makes temporary folders; both answer failure with an empty
 * string.
 */
#include "platform/files/host_folders.h"

#include <stdlib.h>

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
  // mkdtemp overwrites the six X in pattern, which then holds the made folder's name.
  if (error || mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}
