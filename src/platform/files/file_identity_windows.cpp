// Identities on Windows: the file's own, from GetFileInformationByHandle, so
// that Windows' rules for a name (its case, its short form, the trailing
// dots and spaces it drops) are its own and not ours.
#include <windows.h>

#include "platform/files/file_identity.h"
#include "platform/files/wide_paths_windows.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A folder opens only with backup semantics; a device (CON, NUL) is no file of a disk.
std::optional<FileIdentity> Identity(const std::wstring& wide, DWORD flags) {
  if (wide.empty()) return std::nullopt;
  const HANDLE handle = CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known =
      GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  if (!known) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const char* path) {
  return Identity(WidePath(path), 0);
}

std::optional<FileIdentity> IdentityOfName(const char* path) {
  return Identity(WidePath(path), FILE_FLAG_OPEN_REPARSE_POINT);
}

std::optional<FilePlace> PlaceOf(const char* path) {
  const std::wstring wide = WideOf(path);
  if (wide.empty()) return std::nullopt;
  // The full path as Windows makes it: . and .. gone, a drive's own current
  // folder for C:x, the last part without its trailing dots and spaces.
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring full(needed, L'\0');
  full.resize(GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr));
  const std::size_t slash = full.find_last_of(L"\\/");
  if (slash == std::wstring::npos || slash + 1 == full.size()) return std::nullopt;
  std::wstring name = full.substr(slash + 1);
  const std::optional<FileIdentity> folder =
      Identity(WidePath(Utf8Of(full.substr(0, slash + 1))), 0);
  if (!folder) return std::nullopt;
  CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  return FilePlace{*folder, Utf8Of(name)};
}
