// The text files' steps on a POSIX system: descriptors, a temporary file
// renamed over the old one, and the file written in place where the folder
// refuses that.
#include "platform/files/text_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/files/file_faults.h"
#include "platform/files/file_paths.h"
#include "platform/files/io_error.h"
#include "platform/files/rewrite_temps.h"
#include "platform/files/write_all.h"

namespace {

constexpr mode_t kNewFileMode = 0666;
// What the system answers when a pipe or socket is opened the way we may not
// open it; the I/O check shows it for every file refused for its kind.
constexpr int kNotAFileErrno = ENXIO;

void FailWithErrno(IoOperation operation) {
  FailIoWithSystemError(operation, errno);
}

bool Failed() {
  return IoFailed();
}

void Fail(IoOperation operation, int code, std::size_t detail) {
  FailIo(operation, code, detail);
}

void Discard(TextFileState& file) {
  SystemDiscard(file);
}

bool Flush(TextFileState& file, IoOperation operation) {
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

// Opens without waiting: a pipe with no writer would keep a plain open
// waiting for ever. A device is used as it answers, waiting for it as DOS
// would, so it is made blocking again.
int OpenFile(const char* path, int flags) {
  if (FileFaultAt(FileStep::kOpen)) return -1;
  const int fd = open(path, flags | O_CLOEXEC | O_NONBLOCK, kNewFileMode);
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Whether a file of that kind is refused, and with which system error: only
// regular files and character devices (a console, /dev/null) are used.
int RefusalOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) return kNotAFileErrno;
  return 0;
}

// Why a folder may refuse the temporary file or the rename of a rewrite
// whose file itself may be written.
bool FolderRefused(int system_errno) {
  return system_errno == EACCES || system_errno == EPERM;
}

// Opens the regular file target to be written over, without emptying it.
bool OpenInPlace(TextFileState& file, IoOperation operation) {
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
void FinishInPlace(TextFileState& file, IoOperation operation) {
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
void ReplaceInPlace(TextFileState& file, IoOperation operation) {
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

void OpenForRewrite(TextFileState& file, IoOperation operation) {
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

// The finished temporary file goes in place of the old file.
void PutInPlace(TextFileState& file, IoOperation operation) {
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

const int kSystemNoSuchFile = ENOENT;

// Closes the file and throws away an unfinished rewrite; the old file stays.
void SystemDiscard(TextFileState& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  if (file.temp[0] != '\0') unlink(file.temp);
  file.temp[0] = '\0';
}

long SystemRead(TextFileState& file, std::size_t want, IoOperation operation) {
  const ssize_t got = read(file.fd, file.buffer, want);
  if (got < 0) FailWithErrno(operation);
  return got;
}

bool SystemFlush(TextFileState& file, IoOperation operation) {
  return Flush(file, operation);
}

void SystemOpenForReading(TextFileState& file, IoOperation operation) {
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

void SystemOpenForRewrite(TextFileState& file, IoOperation operation) {
  OpenForRewrite(file, operation);
}

void SystemCloseFile(TextFileState& file, IoOperation operation) {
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

int DosErrorCode(int system_errno) {
  switch (system_errno) {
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
    case EIO:
      return kWriteFault;
    default:
      // EACCES, EPERM, EROFS, EISDIR and whatever else refuses the file.
      return kAccessDenied;
  }
}
