// Text files in the current directory and the text console. An operation
// that fails leaves its error pending, and operations on a file do nothing
// while one is pending; IOCheck then ends the program with
// "Runtime error NNN at SSSS:OOOO." where SSSS names the operation that
// failed (see IoOperation) and OOOO is the system's errno, or for a bad number
// the offset in the file where the number began.
//
// Reading looks at the first kReadLimit bytes of a file only: beyond them
// the file ends, so that an endless device (a link to /dev/zero) is read
// to an end. A pipe, socket or block device is refused as a folder is,
// at once: it could keep the open or the read waiting for ever.
//
// Rewriting a file never leaves it half written: OpenForWriting creates a
// temporary file beside it (see rewrite_temps.h), CloseFile puts that on the
// disk and renames it over the old one (through a symbolic link, over the
// file the link names). Until then the old file stays whole, and a failure
// at any step removes the temporary file before its error is reported.
// Where the folder forbids the temporary file or the rename although the
// file itself may be written (a folder the user may not write, a sticky
// folder and another user's file), the file is written in place, as DOS
// wrote it, but never emptied first: the new bytes go over the old ones,
// then the file is cut to their length and put on the disk. The number in
// it is the old one or the new one at every moment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/files/dos_names.h"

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
// The disk itself failed (EIO): DOS's own codes for a write and a read fault.
inline constexpr int kWriteFault = 29;
inline constexpr int kReadFault = 30;
inline constexpr int kDiskFull = 101;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kFileNotOpenForInput = 104;
inline constexpr int kFileNotOpenForOutput = 105;
inline constexpr int kBadNumber = 106;

// The system's errno as the DOS error code of a failed open, read, write or
// close; a fault of the disk itself is a write fault here, and a read fault
// when it met a read (FailIoWithSystemError).
int DosErrorCode(int system_errno);

// The longest path a rewrite follows a symbolic link to.
inline constexpr std::size_t kPathMax = 4096;

// No real config.cfg comes near it; the offset of a bad number stays within
// the four hexadecimal digits of the run-time error.
inline constexpr std::size_t kReadLimit = 64 * 1024;

struct TextFile {
  int fd = -1;
  bool writing = false;
  // Reading: the whole of the small file; writing: what is not yet written.
  uint8_t buffer[512] = {};
  std::size_t length = 0;
  std::size_t position = 0;
  // Reading: of buffer[0] in the file; writing: how many bytes went out.
  std::size_t file_offset = 0;
  char name[kDosNameMax] = {};
  // A rewrite: the file it replaces, and the temporary file written meanwhile;
  // no temporary file when the target is a device, or a file written in
  // place because its folder refused the temporary file.
  char target[kPathMax] = {};
  char temp[kPathMax] = {};
  bool in_place = false;  // a regular file written over, to be cut and flushed at the close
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
