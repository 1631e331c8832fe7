// Windows finds a name whatever its case already; the name as stored is
// the one its folder lists.
#include <windows.h>

#include <cstring>

#include "platform/files/dos_names.h"
#include "platform/files/wide_paths_windows.h"

namespace {

void CopyName(const char* name, char* out) {
  std::strncpy(out, name, kDosNameMax - 1);
  out[kDosNameMax - 1] = '\0';
}

}  // namespace

bool FindDosName(const char* name, char* out) {
  // No wildcard: the name is looked up as it stands.
  if (std::strpbrk(name, "*?") != nullptr) return false;
  const std::wstring wide = WidePath(name);
  if (wide.empty()) return false;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  // The folder part of name stays as given; the last part is as stored.
  const char* slash = std::strrchr(name, '\\');
  if (const char* forward = std::strrchr(name, '/'); forward > slash) slash = forward;
  const std::string stored = Utf8Of(found.cFileName);
  const std::string folder(name, slash == nullptr ? 0 : std::size_t(slash - name + 1));
  CopyName((folder + stored).c_str(), out);
  return true;
}

void DosNameForWriting(const char* name, char* out) {
  if (!FindDosName(name, out)) CopyName(name, out);
}
