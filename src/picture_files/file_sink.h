// A movie's bytes written straight into a file as they come, so that a
// movie of any length costs no more memory than its first minute.
#pragma once

#include <string>

#include "picture_files/byte_sink.h"

class FileSink final : public ByteSink {
 public:
  FileSink() = default;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  ~FileSink() override { Close(); }

  // Creates the file, or empties the one there. False with error() saying why.
  bool Open(const std::string& path);
  // Begins the file beside path, which stays as it was until PutInPlace
  // (replace_file.h); a file closed before that goes. False with error().
  bool OpenBeside(const std::string& path);
  // The file begun beside takes path's place, once it holds something
  // whole; nothing to do when it has, or was opened as path itself.
  bool PutInPlace();
  bool Append(const uint8_t* bytes, std::size_t size) override;
  bool Overwrite(std::size_t offset, uint8_t byte) override;
  // False when the system could not keep what was written.
  bool Close();

  // The system's own words for the first thing that went wrong.
  const std::string& error() const { return error_; }

 private:
  bool Fail(const char* what);

  int fd_ = -1;
  std::string error_;
  // Opened beside: where it goes, and its own name until it is there.
  std::string path_, temp_;
};
