// Which file a name opens, as the system itself finds it: the names of one
// file (a hard link, a link followed, and on Windows another case, a short
// name or trailing dots and spaces) have one identity, so that two names are
// told apart by what they open and never by how they are spelt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct FileIdentity {
  // Device and inode; on Windows the volume's serial number and the file's index.
  uint64_t volume = 0;
  uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The file path names, a link followed as a reader follows it; none when
// there is no such file on a disk.
std::optional<FileIdentity> IdentityOf(const char* path);
// The same for the name itself: a link is the link, as a file put in place
// of the name replaces it.
std::optional<FileIdentity> IdentityOfName(const char* path);

// Where a file of path lies, whether it exists or not: its folder and its
// last part as the system compares names there (on Windows without
// trailing dots and spaces, and in upper case).
struct FilePlace {
  FileIdentity folder;
  std::string name;
  bool operator==(const FilePlace&) const = default;
};
// None when the folder cannot be found.
std::optional<FilePlace> PlaceOf(const char* path);
