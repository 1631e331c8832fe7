#include "platform/files/dos_names.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>

namespace {

// A name too long for out is left empty rather than cut short, which would
// name another file: nothing is found under it, and nothing written.
bool CopyName(const char* name, char* out) {
  const std::size_t length = std::strlen(name);
  if (length >= kDosNameMax) {
    out[0] = '\0';
    return false;
  }
  std::memcpy(out, name, length + 1);
  return true;
}

bool Exists(const char* name) {
  struct stat info;
  return lstat(name, &info) == 0;
}

}  // namespace

bool FindDosName(const char* name, char* out) {
  if (Exists(name)) return CopyName(name, out);
  DIR* dir = opendir(".");
  if (dir == nullptr) return false;
  bool found = false;
  // Of several names that differ only in case, the first in byte order wins,
  // so the choice does not depend on the order of the directory.
  while (const dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name) != 0) continue;
    if (!found || std::strcmp(entry->d_name, out) < 0) CopyName(entry->d_name, out);
    found = true;
  }
  closedir(dir);
  return found;
}

void DosNameForWriting(const char* name, char* out) {
  if (!FindDosName(name, out)) CopyName(name, out);
}
