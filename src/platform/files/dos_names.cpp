#include "platform/files/dos_names.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>

namespace {

void CopyName(const char* name, char* out) {
  std::strncpy(out, name, kDosNameMax - 1);
  out[kDosNameMax - 1] = '\0';
}

bool Exists(const char* name) {
  struct stat info;
  return lstat(name, &info) == 0;
}

}  // namespace

bool FindDosName(const char* name, char* out) {
  if (Exists(name)) {
    CopyName(name, out);
    return true;
  }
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
