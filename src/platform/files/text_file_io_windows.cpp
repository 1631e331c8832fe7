// The text files' steps on Windows: wide names, a hidden temporary file
// beside the old one that is renamed over it through its own handle and put
// on the disk, and the file written in place where the folder refuses the
// temporary file. Windows' error codes are DOS's own where the failure is
// the same.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/checked_open.h"
#include "platform/files/file_faults.h"
#include "platform/files/io_error.h"
#include "platform/files/replace_file.h"
#include "platform/files/temp_names.h"
#include "platform/files/text_file_io.h"
#include "platform/files/wide_paths_windows.h"

namespace {

// How many random names a rewrite tries before it gives up.
constexpr int kTempNameTries = 100;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr char kRandomLetters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

HANDLE HandleOf(const TextFileState& file) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(file.fd));
}

// The handle is the file's from here on: closing fd closes it.
void Keep(TextFileState& file, HANDLE handle, bool writing) {
  file.fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
  file.writing = writing;
}

void FailWithLastError(IoOperation operation) {
  FailIoWithSystemError(operation, static_cast<int>(GetLastError()));
}

// A step that a test made fail: its error becomes the last error.
bool Faulted(FileStep step) {
  if (!FileFaultAt(step)) return false;
  SetLastError(static_cast<DWORD>(errno));
  return true;
}

void CloseOnly(TextFileState& file) {
  if (file.fd >= 0) _close(file.fd);
  file.fd = -1;
}

// Only files on a disk and character devices (NUL, CON) are used; a pipe
// could keep a read waiting for ever.
bool UsableKind(HANDLE handle) {
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_CHAR;
}

HANDLE Open(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
            DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  if (Faulted(FileStep::kOpen)) return INVALID_HANDLE_VALUE;
  return CreateFileW(path.c_str(), access, share, nullptr, disposition, attributes, nullptr);
}

// The folder part of a wide path, with its separator.
std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// Removes the temporary files of writers that are gone. A writer still at
// work holds its file open without sharing its deletion, which serves as its
// lock: the open for deletion below fails while it lives, and Windows drops
// it when the writer dies, however it dies. Only names of exactly our
// temporary form are looked at, never a folder or a link.
void RemoveLeftoverTemps(const std::wstring& target) {
  const std::wstring folder = FolderOf(target);
  const std::wstring base = target.substr(folder.size());
  const std::string base_utf8 = Utf8Of(base);
  const std::wstring pattern = folder + L"." + base + WideOf(kTempMark) + L"*";
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        !IsTempNameOf(Utf8Of(found.cFileName), base_utf8))
      continue;
    const HANDLE leftover =
        CreateFileW((folder + found.cFileName).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (leftover == INVALID_HANDLE_VALUE) continue;
    BY_HANDLE_FILE_INFORMATION info;
    FILE_DISPOSITION_INFO gone = {TRUE};
    if (GetFileType(leftover) == FILE_TYPE_DISK && GetFileInformationByHandle(leftover, &info) &&
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0)
      SetFileInformationByHandle(leftover, FileDispositionInfo, &gone, sizeof gone);
    CloseHandle(leftover);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// A new temporary name for base: the one form of every system, with letters
// made from the clock, the process and the attempt.
std::wstring TempNameFor(const std::wstring& folder, const std::wstring& base, int attempt) {
  unsigned long mix = static_cast<unsigned long>(GetTickCount()) * 2654435761u +
                      static_cast<unsigned long>(attempt) * 40503u;
  char random[kTempRandomLength + 1] = {};
  for (std::size_t i = 0; i < kTempRandomLength; ++i) {
    random[i] = kRandomLetters[mix % (sizeof kRandomLetters - 1)];
    mix = mix / (sizeof kRandomLetters - 1) + (mix << 7) + i * 977u;
  }
  const std::string tail =
      std::string(kTempMark) + std::to_string(GetCurrentProcessId()) + "." + random;
  return folder + L"." + base + WideOf(tail);
}

// A hidden file made new under a temporary name beside target, so that the
// rename stays within one volume; not shared for deletion, so that while it
// is open nobody's clean-up takes it. INVALID_HANDLE_VALUE, with the
// system's error, when none could be made.
HANDLE CreateTempBeside(const std::wstring& target, std::wstring& temp) {
  RemoveLeftoverTemps(target);
  const std::wstring folder = FolderOf(target);
  const std::wstring base = target.substr(folder.size());
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    temp = TempNameFor(folder, base, attempt);
    const HANDLE handle =
        Open(temp, GENERIC_WRITE | DELETE, FILE_SHARE_READ, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return handle;
  }
  return INVALID_HANDLE_VALUE;
}

// The file a rewrite replaces: what a link or junction names, when it exists.
std::wstring FinalPathOf(const std::wstring& path) {
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return path;
  std::wstring final(MAX_PATH, L'\0');
  DWORD length = GetFinalPathNameByHandleW(handle, final.data(), DWORD(final.size()), 0);
  if (length >= final.size()) {
    final.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle, final.data(), DWORD(final.size()), 0);
  }
  CloseHandle(handle);
  if (length == 0 || length >= final.size()) return path;
  final.resize(length);
  return final;
}

// Where the folder refuses the temporary file although the file itself may
// be written: the new bytes go over the old ones, never emptying it first.
bool OpenInPlace(TextFileState& file, const std::wstring& target, IoOperation operation) {
  const HANDLE handle = Open(target, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    FailWithLastError(operation);
    return false;
  }
  Keep(file, handle, true);
  file.in_place = true;
  file.file_offset = 0;
  return true;
}

// Puts the file's bytes on the disk; with cut, what lies beyond them goes first.
bool Finish(TextFileState& file, bool cut) {
  const HANDLE handle = HandleOf(file);
  if (cut) {
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(file.file_offset);
    if (!SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) return false;
  }
  return !Faulted(FileStep::kSync) && FlushFileBuffers(handle);
}

// The finished temporary file takes the old file's name, attributes and
// place, atomically, through its own handle: no other writer's clean-up
// can take it in between.
bool RenameHandleOver(HANDLE handle, std::wstring target) {
  const DWORD old_attributes = GetFileAttributesW(target.c_str());
  FILE_BASIC_INFO basic = {};
  basic.FileAttributes = old_attributes == INVALID_FILE_ATTRIBUTES
                             ? FILE_ATTRIBUTE_NORMAL
                             : old_attributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
  if (!SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic)) return false;
  // The rename takes a full NT path.
  if (!target.starts_with(L"\\\\?\\")) {
    std::vector<wchar_t> full(GetFullPathNameW(target.c_str(), 0, nullptr, nullptr) + 1);
    const DWORD length = GetFullPathNameW(target.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (length == 0) return false;
    target = L"\\\\?\\" + std::wstring(full.data(), length);
  }
  const std::wstring nt = L"\\??\\" + target.substr(4);
  std::vector<unsigned char> info(sizeof(FILE_RENAME_INFO) + nt.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(info.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(nt.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, nt.data(), nt.size() * sizeof(wchar_t));
  if (Faulted(FileStep::kRename) ||
      !SetFileInformationByHandle(handle, FileRenameInfo, rename, static_cast<DWORD>(info.size())))
    return false;
  // The renamed file, and with it its folder's entry, on the disk.
  return FlushFileBuffers(handle);
}

bool RenameOver(TextFileState& file) {
  return RenameHandleOver(HandleOf(file), WidePath(file.target));
}

}  // namespace

const int kSystemNoSuchFile = ERROR_FILE_NOT_FOUND;

void SystemDiscard(TextFileState& file) {
  CloseOnly(file);
  if (file.temp[0] != '\0') DeleteFileW(WidePath(file.temp).c_str());
  file.temp[0] = '\0';
}

long SystemRead(TextFileState& file, std::size_t want, IoOperation operation) {
  DWORD got = 0;
  if (!ReadFile(HandleOf(file), file.buffer, static_cast<DWORD>(want), &got, nullptr)) {
    // The end of a pipe or console is an end, not a failure.
    if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) return 0;
    FailWithLastError(operation);
    return -1;
  }
  return static_cast<long>(got);
}

bool SystemFlush(TextFileState& file, IoOperation operation) {
  std::size_t done = 0;
  while (done < file.length) {
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(file.length - done);
    bool ok;
    if (Faulted(FileStep::kWrite))
      ok = GetLastError() == 0;
    else
      ok = WriteFile(HandleOf(file), file.buffer + done, want, &wrote, nullptr);
    if (!ok) {
      FailWithLastError(operation);
      SystemDiscard(file);
      return false;
    }
    if (wrote == 0) {
      FailIo(operation, kDiskFull, 0);
      SystemDiscard(file);
      return false;
    }
    done += wrote;
    file.file_offset += wrote;
  }
  file.length = 0;
  return true;
}

void SystemOpenForReading(TextFileState& file, IoOperation operation) {
  const std::wstring path = WidePath(file.name);
  const HANDLE handle = Open(path, GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    FailWithLastError(operation);
    return;
  }
  if (!UsableKind(handle)) {
    CloseHandle(handle);
    FailIo(operation, kAccessDenied, ERROR_BAD_FILE_TYPE);
    return;
  }
  Keep(file, handle, false);
}

void SystemOpenForRewrite(TextFileState& file, IoOperation operation) {
  const std::wstring named = WidePath(file.name);
  if (named.empty()) {
    FailIoWithSystemError(operation, ERROR_INVALID_NAME);
    return;
  }
  const std::wstring target = FinalPathOf(named);
  const std::string target_utf8 = Utf8Of(target);
  if (target_utf8.size() >= sizeof file.target) {
    FailIoWithSystemError(operation, ERROR_FILENAME_EXCED_RANGE);
    return;
  }
  std::memcpy(file.target, target_utf8.c_str(), target_utf8.size() + 1);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    FailIo(operation, kAccessDenied, ERROR_ACCESS_DENIED);
    return;
  }
  // A file its owner made read-only stays so.
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    FailIoWithSystemError(operation, ERROR_ACCESS_DENIED);
    return;
  }
  std::wstring temp;
  const HANDLE handle = CreateTempBeside(target, temp);
  if (handle != INVALID_HANDLE_VALUE) {
    const std::string temp_utf8 = Utf8Of(temp);
    if (temp_utf8.size() >= sizeof file.temp) {
      CloseHandle(handle);
      DeleteFileW(temp.c_str());
      FailIoWithSystemError(operation, ERROR_FILENAME_EXCED_RANGE);
      return;
    }
    std::memcpy(file.temp, temp_utf8.c_str(), temp_utf8.size() + 1);
    Keep(file, handle, true);
    return;
  }
  if (exists && GetLastError() == ERROR_ACCESS_DENIED) {
    OpenInPlace(file, target, operation);
    return;
  }
  FailWithLastError(operation);
}

void SystemCloseFile(TextFileState& file, IoOperation operation) {
  const bool rewrite = file.temp[0] != '\0';
  if ((file.in_place || rewrite) && !Finish(file, file.in_place)) {
    FailWithLastError(operation);
    SystemDiscard(file);
    return;
  }
  if (rewrite && !RenameOver(file)) {
    FailWithLastError(operation);
    SystemDiscard(file);
    return;
  }
  file.temp[0] = '\0';
  file.in_place = false;
  const bool closed = _close(file.fd) == 0;
  file.fd = -1;
  if (Faulted(FileStep::kClose) || !closed) FailWithLastError(operation);
}

int DosErrorCode(int system_error) {
  switch (system_error) {
    case ERROR_FILE_NOT_FOUND:
      return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kTooManyOpenFiles;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kDiskFull;
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE:
      return kWriteFault;
    case ERROR_READ_FAULT:
      return kReadFault;
    default:
      // ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_WRITE_PROTECT and
      // whatever else refuses the file.
      return kAccessDenied;
  }
}

bool ReplaceFileThroughTemp(const std::string& path, const std::function<bool(const char*)>& write,
                            std::string& why) {
  const std::wstring target = WidePath(path);
  const DWORD attributes =
      target.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    why = std::strerror(EISDIR);
    return false;
  }
  RemoveLeftoverTemps(target);
  const std::wstring folder = FolderOf(target);
  const std::wstring base = target.substr(folder.size());
  // Any handle of ours keeps a clean-up's exclusive open out; this one shares
  // all, so that the writer may open the file by its name and the rename
  // may take it while it is held.
  HANDLE lock = INVALID_HANDLE_VALUE;
  std::wstring temp;
  for (int attempt = 0; attempt < kTempNameTries && lock == INVALID_HANDLE_VALUE; ++attempt) {
    temp = TempNameFor(folder, base, attempt);
    lock = CreateFileW(temp.c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (lock == INVALID_HANDLE_VALUE) {
    why = "cannot make a temporary file beside it";
    return false;
  }
  bool written = write(Utf8Of(temp).c_str());
  if (!written) why = std::strerror(errno != 0 ? errno : EIO);
  if (written && !MoveFileExW(temp.c_str(), target.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    written = false;
    why = "cannot put it in place";
  }
  if (!written) DeleteFileW(temp.c_str());
  CloseHandle(lock);
  return written;
}

int OpenOutputBeside(const std::string& path, std::string& temp) {
  temp.clear();
  const std::wstring target = WidePath(path);
  const DWORD attributes =
      target.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(target.c_str());
  // A device (NUL) has nothing to replace, and a link, a folder or a pipe is
  // refused: as the plain open answers them.
  const HANDLE named =
      CreateFileW(target.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const DWORD type = named == INVALID_HANDLE_VALUE ? FILE_TYPE_DISK : GetFileType(named);
  if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
  // A reserved device name (CON, COM1, NUL.gif) is the device wherever it stands.
  std::vector<wchar_t> full(
      target.empty() ? 1 : GetFullPathNameW(target.c_str(), 0, nullptr, nullptr) + 1);
  const DWORD length =
      target.empty() ? 0
                     : GetFullPathNameW(target.c_str(), DWORD(full.size()), full.data(), nullptr);
  const bool device = std::wstring_view(full.data(), length).starts_with(L"\\\\.\\");
  if (device || type != FILE_TYPE_DISK ||
      (attributes != INVALID_FILE_ATTRIBUTES &&
       (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0))
    return OpenOutputFile(path.c_str(), true);
  std::wstring name;
  const HANDLE handle = CreateTempBeside(target, name);
  if (handle != INVALID_HANDLE_VALUE) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
    if (fd >= 0) {
      temp = Utf8Of(name);
      return fd;
    }
    CloseHandle(handle);
    DeleteFileW(name.c_str());
  }
  errno = GetLastError() == ERROR_DISK_FULL ? ENOSPC : EACCES;
  return -1;
}

bool PutOutputInPlace(int fd, const std::string&, const std::string& path) {
  if (RenameHandleOver(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), WidePath(path))) return true;
  errno = EACCES;
  return false;
}
