/*
 * Asks Windows for the program's path and for scratch folders and files, turning wide results back
 * into UTF-8. Failures of the scratch calls are reported through errno.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cwchar>
#include <string>

#include "platform/files/system_folders.h"
#include "platform/files/wide_paths_windows.h"

namespace {

constexpr int kFolderNameTries = 100;

}  // namespace

std::string ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length == 0) return "";
    // A length equal to the buffer size means the path was cut short, so the buffer doubles, from
    // 260 to 520 and so on, until the path fits with its terminator.
    if (length < path.size()) return Utf8Of(std::wstring_view(path.data(), length));
    path.resize(path.size() * 2);
  }
}

std::string MakeTemporaryFolder(const std::string& prefix) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  // A length above MAX_PATH is the size the call wanted, and temp then holds no usable path.
  if (length == 0 || length > MAX_PATH) {
    errno = ENOENT;
    return "";
  }
  const std::wstring wide_prefix = std::wstring(temp, length) + WidePath(prefix);
  for (int attempt = 0; attempt < kFolderNameTries; ++attempt) {
    wchar_t random[16];
    // The attempt is mixed in so that retries within one clock tick still give different names;
    // eight hex digits and the terminator fit in the 16 characters.
    std::swprintf(random, 16, L"%08lx",
                  static_cast<unsigned long>(GetTickCount() * 2654435761u + GetCurrentProcessId() +
                                             static_cast<unsigned>(attempt) * 40503u));
    const std::wstring folder = wide_prefix + random;
    if (CreateDirectoryW(folder.c_str(), nullptr)) return Utf8Of(folder);
    // Only a taken name is worth another try; other errors would most likely repeat.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  errno = EACCES;
  return "";
}

int OpenUnnamedTemporaryFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  // With 0 as its number GetTempFileNameW creates the file itself, which is why the open below
  // uses CREATE_ALWAYS and a failed open has to delete it.
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"rov", 0, name) == 0) {
    errno = ENOENT;
    return -1;
  }
  // Windows removes it once its last handle goes, however the program ends.
  const HANDLE handle =
      CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                  CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    errno = EACCES;
    return -1;
  }
  // On success the descriptor owns the handle and closing it closes both; on failure the handle is
  // still ours to close, which also deletes the file.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}
