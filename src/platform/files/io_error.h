// The text files' one pending error, kept by textfile.cpp: the system's forms
// of the file steps (text_file_io.h) report their failures through it. The
// run-time error names the operation that failed and the DOS code.
#pragma once

#include <cstddef>
#include <cstdint>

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

bool IoFailed();
// The first failure stays pending; later ones are dropped.
void FailIo(IoOperation operation, int code, std::size_t detail);
// A failure told by the system's own number (errno, or a Windows error code),
// which becomes the DOS code and the detail of the run-time error.
void FailIoWithSystemError(IoOperation operation, int system_error);
