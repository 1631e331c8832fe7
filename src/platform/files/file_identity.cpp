/*
 * Identifies a file by device and inode, and a place by its folder's identity plus the last part
 * of the path, which itself need not exist.
 */
#include "platform/files/file_identity.h"

#include <sys/stat.h>

#include <string_view>

#include "platform/files/file_paths.h"

namespace {

std::optional<FileIdentity> Identity(const char* path, bool follow) {
  struct stat info;
  if ((follow ? stat(path, &info) : lstat(path, &info)) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const char* path) {
  return Identity(path, true);
}

std::optional<FileIdentity> IdentityOfName(const char* path) {
  return Identity(path, false);
}

std::optional<FilePlace> PlaceOf(const char* path) {
  const std::string_view folder = DirectoryOf(path);
  // For "a/b" the folder is "a/" and the name "b"; for "b" the folder is empty, so "." is looked
  // up.
  const std::string name(std::string_view(path).substr(folder.size()));
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  const std::optional<FileIdentity> where =
      IdentityOf(folder.empty() ? "." : std::string(folder).c_str());
  if (!where) return std::nullopt;
  return FilePlace{*where, name};
}
