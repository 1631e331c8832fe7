#include "picture_files/file_sink.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files/checked_open.h"
#include "platform/files/replace_file.h"
#include "platform/files/system_file.h"
#include "platform/files/system_folders.h"
#include "platform/files/write_all.h"

bool FileSink::Fail(const char* what) {
  if (error_.empty()) error_ = std::string(what) + ": " + std::strerror(errno);
  return false;
}

bool FileSink::Open(const std::string& path) {
  Close();
  error_.clear();
  // Readable by others, as the user's umask allows; never through a link,
  // never waiting on a pipe.
  fd_ = OpenOutputFile(path.c_str(), true);
  if (fd_ >= 0) return true;
  if (error_.empty()) error_ = std::string("cannot create the file: ") + OpenProblem(errno);
  return false;
}

bool FileSink::OpenBeside(const std::string& path) {
  Close();
  error_.clear();
  fd_ = OpenOutputBeside(path, temp_);
  if (fd_ >= 0) {
    // Whole paths, so that the rename finds both from wherever the program
    // has gone since.
    std::error_code ignored;
    path_ = Utf8FromPath(std::filesystem::absolute(PathFromUtf8(path), ignored));
    if (!temp_.empty())
      temp_ = Utf8FromPath(std::filesystem::absolute(PathFromUtf8(temp_), ignored));
    return true;
  }
  error_ = std::string("cannot create the file: ") + OpenProblem(errno);
  return false;
}

bool FileSink::PutInPlace() {
  if (temp_.empty() || fd_ < 0) return error_.empty();
  if (!PutOutputInPlace(fd_, temp_, path_)) return Fail("cannot put the file in place");
  temp_.clear();
  return true;
}

bool FileSink::Append(const uint8_t* bytes, std::size_t size) {
  if (WriteAll(fd_, std::string_view(reinterpret_cast<const char*>(bytes), size)) == size)
    return true;
  if (errno == 0) errno = ENOSPC;  // nothing taken, and no reason given
  return Fail("cannot write the file");
}

bool FileSink::Overwrite(std::size_t offset, uint8_t byte) {
#ifdef _WIN32
  // Windows' run-time has no pwrite: the byte is written where it belongs,
  // and the file's end found again for what follows.
  if (_lseeki64(fd_, static_cast<__int64>(offset), SEEK_SET) < 0 || write(fd_, &byte, 1) != 1 ||
      _lseeki64(fd_, 0, SEEK_END) < 0)
    return Fail("cannot write the file");
  return true;
#else
  for (;;) {
    const ssize_t n = pwrite(fd_, &byte, 1, static_cast<off_t>(offset));
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return Fail("cannot write the file");
  }
#endif
}

bool FileSink::Close() {
  if (fd_ < 0) return error_.empty();
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) Fail("cannot finish the file");
  // Never put in place: it held nothing whole.
  if (!temp_.empty()) RemoveSystemFile(temp_.c_str());
  temp_.clear();
  return error_.empty();
}
