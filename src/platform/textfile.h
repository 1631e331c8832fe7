// Text files in the current directory and the text console. An operation
// that fails leaves its error pending, and operations on a file do nothing
// while one is pending; IOCheck then ends the program with
// "Runtime error NNN at SSSS:OOOO." where SSSS names the operation that
// failed (IoOperation, in the file layer's io_error.h) and OOOO is the system's errno, or for a bad
// number the offset in the file where the number began.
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

// No real config.cfg comes near it; the offset of a bad number stays within
// the four hexadecimal digits of the run-time error.
inline constexpr std::size_t kReadLimit = 64 * 1024;

// What the file layer keeps of an open file (platform/files/text_file_state.h).
struct TextFileState;

// A file variable, as the shell declares one: what is kept of its file (a
// buffer, its name, a rewrite's paths) lies in it, so that no memory is taken
// for it, and out of the shell's sight. Like a Pascal file variable it is
// never assigned; a new one is closed.
class TextFile {
 public:
  TextFile() noexcept;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Room for the file layer's state, which textfile.cpp holds to it.
  static constexpr std::size_t kStateSize = 9216;

 private:
  friend TextFileState& StateOf(TextFile& file);
  alignas(std::max_align_t) std::byte state_[kStateSize];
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
