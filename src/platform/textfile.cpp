#include "platform/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/files/file_faults.h"
#include "platform/files/file_paths.h"
#include "platform/files/rewrite_temps.h"
#include "platform/files/write_all.h"
#include "platform/program.h"
#include "platform/seam/host.h"

namespace {

constexpr uint8_t kEndOfFileMark = 26;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr std::size_t kMaxTokenLength = 32;
constexpr mode_t kNewFileMode = 0666;
// What the host answers when a pipe or socket is opened the way we may not
// open it; the I/O check shows it for every file refused for its kind.
constexpr int kNotAFileErrno = ENXIO;

// The one pending error, as DOS keeps it: the next I/O check reports it.
struct PendingError {
  int code = 0;
  IoOperation operation = IoOperation::kNone;
  uint16_t detail = 0;
} pending;

bool Failed() {
  return pending.code != 0;
}

void Fail(IoOperation operation, int code, std::size_t detail) {
  if (Failed()) return;
  pending = {code, operation, static_cast<uint16_t>(std::min<std::size_t>(detail, 0xFFFF))};
}

void FailWithErrno(IoOperation operation) {
  const int error = errno;
  Fail(operation, DosErrorCode(error), static_cast<std::size_t>(error));
}

// A byte of the file, or -1 at its end. Reads the file a buffer at a time.
int PeekByte(TextFile& file, IoOperation operation) {
  if (file.position == file.length) {
    file.file_offset += file.length;
    file.position = file.length = 0;
    if (file.file_offset >= kReadLimit) return -1;
    const std::size_t want = std::min(sizeof file.buffer, kReadLimit - file.file_offset);
    const ssize_t got = read(file.fd, file.buffer, want);
    if (got < 0) {
      FailWithErrno(operation);
      return -1;
    }
    file.length = static_cast<std::size_t>(got);
    if (got == 0) return -1;
  }
  return file.buffer[file.position];
}

bool ReadyToRead(TextFile& file, IoOperation operation) {
  if (Failed()) return false;
  if (file.fd < 0 || file.writing) {
    Fail(operation, kFileNotOpenForInput, 0);
    return false;
  }
  return true;
}

// Closes the file and throws away an unfinished rewrite; the old file stays.
void Discard(TextFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  if (file.temp[0] != '\0') unlink(file.temp);
  file.temp[0] = '\0';
}

// An error already pending ends the program at its check, and a rewrite
// then in progress is lost anyway: its temporary file goes at once.
void DropRewriteOnPendingError(TextFile& file) {
  if (file.temp[0] != '\0') Discard(file);
}

bool ReadyToWrite(TextFile& file, IoOperation operation) {
  if (Failed()) {
    DropRewriteOnPendingError(file);
    return false;
  }
  if (file.fd < 0 || !file.writing) {
    Fail(operation, kFileNotOpenForOutput, 0);
    return false;
  }
  return true;
}

bool Flush(TextFile& file, IoOperation operation) {
  const std::size_t wrote =
      FileFaultAt(FileStep::kWrite)
          ? 0
          : WriteAll(file.fd, {reinterpret_cast<const char*>(file.buffer), file.length});
  file.file_offset += wrote;
  if (wrote < file.length) {
    // A write that took no byte at all is a full disk without an errno.
    if (errno == 0)
      Fail(operation, kDiskFull, 0);
    else
      FailWithErrno(operation);
    Discard(file);
    return false;
  }
  file.length = 0;
  return true;
}

void Append(TextFile& file, const char* bytes, std::size_t count, IoOperation operation) {
  if (!ReadyToWrite(file, operation)) return;
  for (std::size_t i = 0; i < count; ++i) {
    if (file.length == sizeof file.buffer && !Flush(file, operation)) return;
    file.buffer[file.length++] = static_cast<uint8_t>(bytes[i]);
  }
}

// Opens without waiting: a pipe with no writer would keep a plain open
// waiting for ever. A device is used as it answers, waiting for it as DOS
// would, so it is made blocking again.
int OpenFile(const char* path, int flags) {
  if (FileFaultAt(FileStep::kOpen)) return -1;
  const int fd = open(path, flags | O_CLOEXEC | O_NONBLOCK, kNewFileMode);
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Whether a file of that kind is refused, and with which host error: only
// regular files and character devices (a console, /dev/null) are used.
int RefusalOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) return kNotAFileErrno;
  return 0;
}

// Why a folder may refuse the temporary file or the rename of a rewrite
// whose file itself may be written.
bool FolderRefused(int host_errno) {
  return host_errno == EACCES || host_errno == EPERM;
}

// Opens the regular file target to be written over, without emptying it.
bool OpenInPlace(TextFile& file, IoOperation operation) {
  const int fd = OpenFile(file.target, O_WRONLY);
  if (fd < 0) {
    FailWithErrno(operation);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // Replaced by something else since it was looked at.
    close(fd);
    Fail(operation, kAccessDenied, kNotAFileErrno);
    return false;
  }
  file.fd = fd;
  file.writing = true;
  file.in_place = true;
  file.file_offset = 0;
  return true;
}

// The end of a file written in place: what lies beyond the new bytes goes,
// then all of it is put on the disk and the file closed.
void FinishInPlace(TextFile& file, IoOperation operation) {
  int error = 0;
  if (ftruncate(file.fd, static_cast<off_t>(file.file_offset)) != 0 ||
      FileFaultAt(FileStep::kSync) || fsync(file.fd) != 0)
    error = errno;
  // The descriptor is gone after close even when it reports a failure.
  if (close(file.fd) != 0 && error == 0) error = errno;
  file.fd = -1;
  file.in_place = false;
  if (error == 0 && FileFaultAt(FileStep::kClose)) error = errno;
  if (error != 0) {
    errno = error;
    FailWithErrno(operation);
  }
}

// The folder refused the rename of a finished temporary file: its bytes go
// over the old file instead, and it is removed.
void ReplaceInPlace(TextFile& file, IoOperation operation) {
  const int source = open(file.temp, O_RDONLY | O_CLOEXEC);
  if (source < 0 || !OpenInPlace(file, operation)) {
    if (source < 0)
      FailWithErrno(operation);
    else
      close(source);
    Discard(file);
    return;
  }
  for (;;) {
    const ssize_t got = read(source, file.buffer, sizeof file.buffer);
    if (got < 0) {
      FailWithErrno(operation);
      break;
    }
    if (got == 0) break;
    file.length = static_cast<std::size_t>(got);
    if (!Flush(file, operation)) break;
  }
  close(source);
  if (Failed()) {
    Discard(file);
    return;
  }
  FinishInPlace(file, operation);
  Discard(file);
}

void OpenForRewrite(TextFile& file, IoOperation operation) {
  if (!ResolveLinks(file.name, file.target)) {
    FailWithErrno(operation);
    return;
  }
  struct stat info;
  const bool exists = stat(file.target, &info) == 0;
  if (exists && RefusalOf(info) != 0) {
    Fail(operation, kAccessDenied, RefusalOf(info));
    return;
  }
  if (exists && !S_ISREG(info.st_mode)) {
    // A device has nothing to replace; it is written in place.
    const int fd = OpenFile(file.target, O_WRONLY | O_TRUNC);
    if (fd < 0) {
      FailWithErrno(operation);
      return;
    }
    file.fd = fd;
    file.writing = true;
    return;
  }
  // A file its owner made read-only stays so, as a direct rewrite would find it.
  if (exists && faccessat(AT_FDCWD, file.target, W_OK, AT_EACCESS) != 0) {
    FailWithErrno(operation);
    return;
  }
  RemoveDeadWritersTemps(file.target);
  // Beside the target, so that the rename stays within one file system.
  const int fd = FileFaultAt(FileStep::kOpen) ? -1 : MakeLockedTemp(file.target, file.temp);
  if (fd < 0) {
    file.temp[0] = '\0';
    if (exists && FolderRefused(errno)) {
      OpenInPlace(file, operation);
      return;
    }
    FailWithErrno(operation);
    return;
  }
  file.fd = fd;
  file.writing = true;
  // The new file takes the old one's owner and permissions, or those a newly
  // created file would have.
  mode_t mode;
  if (exists) {
    if (fchown(fd, info.st_uid, info.st_gid) != 0) {
      // Only root may hand a file to another owner; the writer keeps it then.
    }
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = kNewFileMode & ~mask;
  }
  if (fchmod(fd, mode) != 0) {
    FailWithErrno(operation);
    Discard(file);
  }
}

void Open(TextFile& file, const char* name, bool writing) {
  const IoOperation operation =
      writing ? IoOperation::kOpenForWriting : IoOperation::kOpenForReading;
  if (Failed()) return;
  Discard(file);
  file = TextFile{};
  if (writing) {
    DosNameForWriting(name, file.name);
    OpenForRewrite(file, operation);
    return;
  }
  if (!FindDosName(name, file.name)) {
    Fail(operation, kFileNotFound, ENOENT);
    return;
  }
  const int fd = OpenFile(file.name, O_RDONLY);
  if (fd < 0) {
    FailWithErrno(operation);
    return;
  }
  struct stat info;
  if (fstat(fd, &info) == 0 && RefusalOf(info) != 0) {
    close(fd);
    Fail(operation, kAccessDenied, RefusalOf(info));
    return;
  }
  file.fd = fd;
  file.writing = false;
}

void ConsoleOut(std::string_view text, IoOperation operation) {
  if (Failed()) return;
  if (!CurrentHost().ConsoleWrite(text)) FailWithErrno(operation);
}

}  // namespace

int DosErrorCode(int host_errno) {
  switch (host_errno) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    default:
      // EACCES, EPERM, EROFS, EISDIR and whatever else refuses the file.
      return kAccessDenied;
  }
}

void OpenForReading(TextFile& file, const char* name) {
  Open(file, name, false);
}
void OpenForWriting(TextFile& file, const char* name) {
  Open(file, name, true);
}

bool ParseIntegerToken(std::string_view token, int32_t& value) {
  value = 0;
  if (token.empty()) return true;
  bool negative = false;
  if (token.front() == '+' || token.front() == '-') {
    negative = token.front() == '-';
    token.remove_prefix(1);
  }
  int base = 10;
  if (!token.empty() && token.front() == '$') {
    base = 16;
    token.remove_prefix(1);
  }
  if (token.empty()) return false;
  uint64_t magnitude = 0;
  for (char c : token) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return false;
    magnitude = magnitude * base + digit;
    if (magnitude > 0xFFFFFFFFull) return false;
  }
  if (base == 16) {
    // Hexadecimal takes all 32 bits, read as a signed number: $FFFFFFFF is -1.
    uint32_t bits = static_cast<uint32_t>(magnitude);
    if (negative) bits = 0u - bits;
    value = static_cast<int32_t>(bits);
    return true;
  }
  if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return false;
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                   : static_cast<int32_t>(magnitude);
  return true;
}

void ReadInteger(TextFile& file, int32_t& value) {
  const IoOperation operation = IoOperation::kReadInteger;
  value = 0;
  if (!ReadyToRead(file, operation)) return;
  int byte;
  while ((byte = PeekByte(file, operation)) >= 0 && byte <= ' ' && byte != kEndOfFileMark)
    ++file.position;
  if (Failed()) return;
  const std::size_t token_offset = file.file_offset + file.position;
  char token[kMaxTokenLength];
  std::size_t length = 0;
  while (length < kMaxTokenLength && (byte = PeekByte(file, operation)) > ' ') {
    token[length++] = static_cast<char>(byte);
    ++file.position;
  }
  if (Failed()) return;
  if (!ParseIntegerToken(std::string_view(token, length), value)) {
    value = 0;
    Fail(operation, kBadNumber, token_offset);
  }
}

void SkipToNextLine(TextFile& file) {
  const IoOperation operation = IoOperation::kSkipToNextLine;
  if (!ReadyToRead(file, operation)) return;
  int byte;
  while ((byte = PeekByte(file, operation)) >= 0 && byte != kEndOfFileMark) {
    ++file.position;
    if (byte == kCarriageReturn) {
      if (PeekByte(file, operation) == kLineFeed) ++file.position;
      return;
    }
  }
}

void WriteInteger(TextFile& file, int32_t value) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  Append(file, digits, static_cast<std::size_t>(result.ptr - digits), IoOperation::kWriteInteger);
}

void WriteLineEnd(TextFile& file) {
  constexpr char kLineEnd[] = {kCarriageReturn, kLineFeed};
  Append(file, kLineEnd, sizeof kLineEnd, IoOperation::kWriteLineEnd);
}

namespace {

// The finished temporary file goes in place of the old file.
void PutInPlace(TextFile& file, IoOperation operation) {
  if (FileFaultAt(FileStep::kRename) || rename(file.temp, file.target) != 0) {
    if (FolderRefused(errno)) {
      ReplaceInPlace(file, operation);
      return;
    }
    FailWithErrno(operation);
    Discard(file);
    return;
  }
  file.temp[0] = '\0';
  SyncDirectoryOf(file.target);
}

}  // namespace

void CloseFile(TextFile& file) {
  const IoOperation operation = IoOperation::kCloseFile;
  if (Failed()) {
    DropRewriteOnPendingError(file);
    return;
  }
  if (file.fd < 0) {
    Fail(operation, kFileNotOpen, 0);
    return;
  }
  if (file.writing && !Flush(file, operation)) return;
  if (file.in_place) {
    FinishInPlace(file, operation);
    return;
  }
  const bool rewrite = file.temp[0] != '\0';
  if (rewrite && (FileFaultAt(FileStep::kSync) || fsync(file.fd) != 0)) {
    FailWithErrno(operation);
    Discard(file);
    return;
  }
  // The temporary file's lock is held through the rename on a second
  // descriptor, so that no other instance takes it for a dead writer's
  // between the close, which still reports the write's errors, and the rename.
  const int lock = rewrite ? dup(file.fd) : -1;
  // The descriptor is gone after close even when it reports a failure.
  int close_errno = close(file.fd) == 0 ? 0 : errno;
  file.fd = -1;
  if (FileFaultAt(FileStep::kClose)) close_errno = errno;
  if (close_errno != 0) {
    errno = close_errno;
    FailWithErrno(operation);
    Discard(file);
  } else if (rewrite) {
    PutInPlace(file, operation);
  }
  if (lock >= 0) close(lock);
}

void ConsoleWrite(std::string_view text) {
  ConsoleOut(text, IoOperation::kConsoleWrite);
}

void ConsoleWriteLine(std::string_view text) {
  ConsoleOut(text, IoOperation::kConsoleWriteLine);
  // The host's own line end: this console is a terminal of the host.
  ConsoleOut("\n", IoOperation::kConsoleWriteLine);
}

void IOCheck() {
  if (!Failed()) return;
  const PendingError error = pending;
  pending = PendingError{};
  char message[48];
  std::snprintf(message, sizeof message, "Runtime error %03d at %04X:%04X.\n", error.code,
                static_cast<unsigned>(error.operation), static_cast<unsigned>(error.detail));
  // A console that cannot be written changes nothing: the program ends.
  (void)CurrentHost().ConsoleWrite(message);
  Halt(error.code);
}
