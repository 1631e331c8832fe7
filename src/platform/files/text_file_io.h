// The system's side of the text files: opening, reading, writing out and
// closing, in a POSIX form (text_file_io.cpp) and a Windows form
// (text_file_io_windows.cpp), chosen by the build. Each step reports its
// failure to the pending error (io_error.h) and leaves nothing behind: a
// rewrite that fails removes its temporary file, and the old file stays.
#pragma once

#include <cstddef>

#include "platform/files/io_error.h"
#include "platform/files/text_file_state.h"

// file.name, found the DOS way, opened for reading: only a regular file or a
// character device, and never an open that could wait.
void SystemOpenForReading(TextFileState& file, IoOperation operation);
// file.name opened to be rewritten, through a temporary file beside it.
void SystemOpenForRewrite(TextFileState& file, IoOperation operation);
// Up to want bytes into file.buffer: how many, 0 at the end, -1 on a failure.
long SystemRead(TextFileState& file, std::size_t want, IoOperation operation);
// Writes out file.buffer[0, length); false when that failed, the file discarded.
bool SystemFlush(TextFileState& file, IoOperation operation);
// Closes a file whose bytes are all written out; a rewrite then replaces the old file.
void SystemCloseFile(TextFileState& file, IoOperation operation);
// Closes the file and throws away an unfinished rewrite; the old file stays.
void SystemDiscard(TextFileState& file);
// The system's own number for a file that is not there (ENOENT, which differs
// between C libraries, or ERROR_FILE_NOT_FOUND), for the run-time error's detail.
extern const int kSystemNoSuchFile;
