/*
 * Opens and removes files through wide names converted from UTF-8. A path that converts to nothing
 * fails as ENOENT before the runtime is called.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/files/system_file.h"
#include "platform/files/wide_paths_windows.h"

namespace {

int FlagsFor(SystemOpen how) {
  switch (how) {
    case SystemOpen::kRead:
    case SystemOpen::kReadWithoutWaiting:  // no name in a folder is a pipe on Windows
      return _O_RDONLY;
    case SystemOpen::kAppend:
      return _O_WRONLY | _O_CREAT | _O_APPEND;
    case SystemOpen::kReplace:
      return _O_WRONLY | _O_CREAT | _O_TRUNC;
    case SystemOpen::kCreateNew:
      return _O_WRONLY | _O_CREAT | _O_EXCL;
  }
  return _O_RDONLY;
}

}  // namespace

std::FILE* OpenSystemFile(const char* path, const char* mode) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  // Widening each char by itself is enough because mode strings are plain ASCII.
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  // The added N keeps child processes from inheriting the stream's handle, as _O_NOINHERIT does
  // for descriptors below.
  return _wfopen(wide.c_str(), (wide_mode + L"N").c_str());
}

int OpenSystemDescriptor(const char* path, SystemOpen how) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) {
    errno = ENOENT;
    return -1;
  }
  // Without _O_BINARY the runtime would translate line ends, writing each "\n" as two bytes.
  return _wopen(wide.c_str(), FlagsFor(how) | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

void RemoveSystemFile(const char* path) {
  DeleteFileW(WidePath(path).c_str());
}

void TakeMissingStandardDescriptors() {}
