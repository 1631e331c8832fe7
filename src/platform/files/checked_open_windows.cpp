// The checked opens on Windows: wide names, and the same refusals where
// Windows has the same cases. A named pipe never keeps an open waiting
// here, but it is no file either; a symbolic link or junction is refused for
// writing, as on Linux.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "platform/files/checked_open.h"
#include "platform/files/wide_paths_windows.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    default:
      return EIO;
  }
}

int Failed(DWORD error) {
  errno = ErrnoOf(error);
  return -1;
}

// The kind of what is named, without following a link: errno for a refusal, or 0.
int RefusalOfName(const std::wstring& path, bool link_refused) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  if (link_refused && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return ELOOP;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  return 0;
}

// Only a file on a disk or a character device (NUL, CON) is used.
int Checked(HANDLE handle, int flags) {
  const DWORD type = GetFileType(handle);
  if (type != FILE_TYPE_DISK && type != FILE_TYPE_CHAR) {
    CloseHandle(handle);
    errno = ENXIO;
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

}  // namespace

int OpenOutputFile(const char* path, bool replace) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return Failed(ERROR_INVALID_NAME);
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) return Checked(handle, 0);
  const DWORD error = GetLastError();
  if (const int refusal = RefusalOfName(wide, true); refusal != 0) {
    errno = refusal;
    return -1;
  }
  if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return Failed(error);
  if (!replace && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) {
    // A device (NUL) is no file that exists; it is written as it answers.
    handle = CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    const DWORD type = handle == INVALID_HANDLE_VALUE ? FILE_TYPE_DISK : GetFileType(handle);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    if (type == FILE_TYPE_DISK) {
      errno = EEXIST;
      return -1;
    }
  }
  handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Failed(GetLastError());
  // Emptying waits for the check: a device has nothing to empty.
  const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  const int fd = Checked(handle, 0);
  if (fd >= 0 && disk && !SetEndOfFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd)))) {
    const DWORD cut = GetLastError();
    _close(fd);
    return Failed(cut);
  }
  return fd;
}

int OpenInputFile(const char* path) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return Failed(ERROR_INVALID_NAME);
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (const int refusal = RefusalOfName(wide, false); refusal != 0) {
      errno = refusal;
      return -1;
    }
    return Failed(error);
  }
  return Checked(handle, _O_RDONLY);
}
