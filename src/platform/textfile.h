// Text files in the current directory and the text console. An operation
// that fails leaves its error pending, and operations on a file do nothing
// while one is pending; IOCheck then ends the program with
// "Runtime error NNN at SSSS:OOOO." where SSSS names the operation that
// failed (see IoOperation) and OOOO is the host's errno, or for a bad number
// the offset in the file where the number began.
//
// Rewriting a file never leaves it half written: OpenForWriting creates a
// temporary file beside it, CloseFile puts that on the disk and renames it
// over the old one (through a symbolic link, over the file the link names).
// Until then the old file stays whole, and a failure at any step removes the
// temporary file before its error is reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dos_names.h"

enum class IoOperation : uint16_t {
  kNone = 0,
  kConsoleWrite = 0x0001,
  kConsoleWriteLine = 0x0002,
  kOpenForReading = 0x0010,
  kOpenForWriting = 0x0011,
  kReadInteger = 0x0012,
  kSkipToNextLine = 0x0013,
  kWriteInteger = 0x0014,
  kWriteLineEnd = 0x0015,
  kCloseFile = 0x0016,
};

// DOS error codes the I/O check reports.
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kDiskFull = 101;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kFileNotOpenForInput = 104;
inline constexpr int kFileNotOpenForOutput = 105;
inline constexpr int kBadNumber = 106;

// The host's errno as the DOS error code of a failed open, read, write or close.
int DosErrorCode(int host_errno);

// The longest path a rewrite follows a symbolic link to.
inline constexpr std::size_t kPathMax = 4096;

struct TextFile {
  int fd = -1;
  bool writing = false;
  // Reading: the whole of the small file; writing: what is not yet written.
  uint8_t buffer[512] = {};
  std::size_t length = 0;
  std::size_t position = 0;
  std::size_t file_offset = 0;  // of buffer[0] in the file
  char name[kDosNameMax] = {};
  // A rewrite: the file it replaces, and the temporary file written meanwhile;
  // no temporary file when the target is a device, which is written in place.
  char target[kPathMax] = {};
  char temp[kPathMax] = {};
};

void OpenForReading(TextFile& file, const char* name);
void OpenForWriting(TextFile& file, const char* name);
void ReadInteger(TextFile& file, int32_t& value);
void SkipToNextLine(TextFile& file);
void WriteInteger(TextFile& file, int32_t value);
void WriteLineEnd(TextFile& file);
void CloseFile(TextFile& file);

void ConsoleWrite(std::string_view text);
void ConsoleWriteLine(std::string_view text);

// Ends the program with the run-time error message when an operation failed.
void IOCheck();

// The integer parsing rules of ReadInteger over one token; false: bad number.
bool ParseIntegerToken(std::string_view token, int32_t& value);
