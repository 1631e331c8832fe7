/*
 * Reads and writes integers and line ends in text files, and writes text to the console, over one
 * pending error that all files share. Open discards what the variable still held and starts a
 * fresh state. Reading then pulls bytes through PeekByte, which refills the buffer when it runs
 * out, while writing gathers bytes in that same buffer through Append until it is full or
 * CloseFile flushes it. Fail records the first error, the operations after it do no work of their
 * own, and IOCheck reports it, clears it and halts.
 */
#include "platform/textfile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "platform/files/io_error.h"
#include "platform/files/text_file_io.h"
#include "platform/files/text_file_state.h"
#include "platform/program.h"
#include "platform/seam/host.h"

// The constructor builds the state inside the variable's own bytes, so a TextFileState that grows
// past kStateSize must stop the build here.
static_assert(sizeof(TextFileState) <= TextFile::kStateSize &&
                  alignof(TextFileState) <= alignof(std::max_align_t),
              "a TextFile holds the file layer's state");

TextFile::TextFile() noexcept {
  ::new (static_cast<void*>(state_)) TextFileState{};
}

TextFileState& StateOf(TextFile& file) {
  // The state was built by placement new in an array of bytes, so launder is needed to reach the
  // object through the array's address.
  return *std::launder(reinterpret_cast<TextFileState*>(file.state_));
}

namespace {

// Reading stops in front of this byte and does not step over it, so later reads find the end
// again.
constexpr uint8_t kEndOfFileMark = 26;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr std::size_t kMaxTokenLength = 32;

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
  // The first error wins: what fails afterwards is usually its consequence and must not hide it.
  if (Failed()) return;
  // The detail is held at 65535 rather than wrapped, since the message has four hexadecimal digits
  // for it.
  pending = {code, operation, static_cast<uint16_t>(std::min<std::size_t>(detail, 0xFFFF))};
}

// A byte of the file, or -1 at its end. Reads the file a buffer at a time.
int PeekByte(TextFileState& file, IoOperation operation) {
  if (file.position == file.length) {
    // The used-up buffer is counted into file_offset before it is emptied, so file_offset +
    // position stays the offset of the next byte.
    file.file_offset += file.length;
    file.position = file.length = 0;
    if (file.file_offset >= kReadLimit) return -1;
    // The last read is shortened so that no byte beyond kReadLimit reaches the buffer.
    const std::size_t want = std::min(sizeof file.buffer, kReadLimit - file.file_offset);
    const long got = SystemRead(file, want, operation);
    // A failed read looks like the end of the file to the caller, who has to ask Failed() to tell
    // them apart.
    if (got < 0) return -1;
    file.length = static_cast<std::size_t>(got);
    if (got == 0) return -1;
  }
  return file.buffer[file.position];
}

bool ReadyToRead(TextFileState& file, IoOperation operation) {
  if (Failed()) return false;
  // While writing, the buffer holds bytes waiting for the disk, so reading from it is refused like
  // reading a closed file.
  if (file.fd < 0 || file.writing) {
    Fail(operation, kFileNotOpenForInput, 0);
    return false;
  }
  return true;
}

// An error already pending ends the program at its check, and a rewrite
// then in progress is lost anyway: its temporary file goes at once.
void DropRewriteOnPendingError(TextFileState& file) {
  if (file.temp[0] != '\0') SystemDiscard(file);
}

bool ReadyToWrite(TextFileState& file, IoOperation operation) {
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

void Append(TextFileState& file, const char* bytes, std::size_t count, IoOperation operation) {
  if (!ReadyToWrite(file, operation)) return;
  for (std::size_t i = 0; i < count; ++i) {
    // The flush comes before the byte is stored, so a buffer filled exactly stays unwritten until
    // the next byte or CloseFile.
    if (file.length == sizeof file.buffer && !SystemFlush(file, operation)) return;
    file.buffer[file.length++] = static_cast<uint8_t>(bytes[i]);
  }
}

void Open(TextFileState& file, const char* name, bool writing) {
  const IoOperation operation =
      writing ? IoOperation::kOpenForWriting : IoOperation::kOpenForReading;
  if (Failed()) return;
  // This must come before the reset below, which forgets the descriptor and the temporary file's
  // name.
  SystemDiscard(file);
  file = TextFileState{};
  if (writing) {
    DosNameForWriting(name, file.name);
    SystemOpenForRewrite(file, operation);
    return;
  }
  if (!FindDosName(name, file.name)) {
    Fail(operation, kFileNotFound, kSystemNoSuchFile);
    return;
  }
  SystemOpenForReading(file, operation);
}

void ConsoleOut(std::string_view text, IoOperation operation) {
  if (Failed()) return;
  if (!CurrentHost().ConsoleWrite(text)) FailIoWithSystemError(operation, errno);
}

}  // namespace

bool IoFailed() {
  return Failed();
}

void FailIo(IoOperation operation, int code, std::size_t detail) {
  Fail(operation, code, detail);
}

void FailIoWithSystemError(IoOperation operation, int system_error) {
  int code = DosErrorCode(system_error);
  const bool reading = operation == IoOperation::kOpenForReading ||
                       operation == IoOperation::kReadInteger ||
                       operation == IoOperation::kSkipToNextLine;
  // DosErrorCode is not told the direction of the transfer, so a general write fault is turned
  // into a read fault here.
  if (code == kWriteFault && reading) code = kReadFault;
  Fail(operation, code, static_cast<std::size_t>(system_error));
}

void OpenForReading(TextFile& variable, const char* name) {
  Open(StateOf(variable), name, false);
}
void OpenForWriting(TextFile& variable, const char* name) {
  Open(StateOf(variable), name, true);
}

bool ParseIntegerToken(std::string_view token, int32_t& value) {
  value = 0;
  // An empty token is the number 0, which is what ReadInteger gives at the end of a file; a sign
  // or $ with no digits after it is a bad number.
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
    // Checking after each digit keeps magnitude within 32 bits before the next multiplication, so
    // the 64-bit product cannot overflow however long the token is.
    if (magnitude > 0xFFFFFFFFull) return false;
  }
  if (base == 16) {
    // Hexadecimal takes all 32 bits, read as a signed number: $FFFFFFFF is -1.
    uint32_t bits = static_cast<uint32_t>(magnitude);
    // Unsigned subtraction wraps by definition: -$10 gives 0xFFFFFFF0, which reads as -16.
    if (negative) bits = 0u - bits;
    value = static_cast<int32_t>(bits);
    return true;
  }
  // The negative side reaches one further: -2147483648 is taken, 2147483648 is not. The negation
  // below is done in 64 bits because that magnitude does not fit an int32_t.
  if (magnitude > (negative ? 2147483648ull : 2147483647ull)) return false;
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                   : static_cast<int32_t>(magnitude);
  return true;
}

void ReadInteger(TextFile& variable, int32_t& value) {
  TextFileState& file = StateOf(variable);
  const IoOperation operation = IoOperation::kReadInteger;
  // Set first, so that a read that fails leaves 0 and not the caller's old value.
  value = 0;
  if (!ReadyToRead(file, operation)) return;
  int byte;
  // Line ends count as blanks here, so the number may stand on a later line.
  while ((byte = PeekByte(file, operation)) >= 0 && byte <= ' ' && byte != kEndOfFileMark)
    ++file.position;
  if (Failed()) return;
  // Taken before the token is read, as position moves on with it: in a file holding "  1x" the
  // error names offset 2, not the x.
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

void SkipToNextLine(TextFile& variable) {
  TextFileState& file = StateOf(variable);
  const IoOperation operation = IoOperation::kSkipToNextLine;
  if (!ReadyToRead(file, operation)) return;
  int byte;
  while ((byte = PeekByte(file, operation)) >= 0 && byte != kEndOfFileMark) {
    ++file.position;
    if (byte == kCarriageReturn) {
      // PeekByte refills the buffer if needed, so a pair split between two buffers is still one
      // line end. A line feed alone does not end the line.
      if (PeekByte(file, operation) == kLineFeed) ++file.position;
      return;
    }
  }
}

void WriteInteger(TextFile& variable, int32_t value) {
  TextFileState& file = StateOf(variable);
  // The longest value, -2147483648, takes 11 characters; to_chars adds no terminating zero, so the
  // length comes from result.ptr.
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  Append(file, digits, static_cast<std::size_t>(result.ptr - digits), IoOperation::kWriteInteger);
}

void WriteLineEnd(TextFile& variable) {
  TextFileState& file = StateOf(variable);
  constexpr char kLineEnd[] = {kCarriageReturn, kLineFeed};
  Append(file, kLineEnd, sizeof kLineEnd, IoOperation::kWriteLineEnd);
}

void CloseFile(TextFile& variable) {
  TextFileState& file = StateOf(variable);
  const IoOperation operation = IoOperation::kCloseFile;
  if (Failed()) {
    DropRewriteOnPendingError(file);
    return;
  }
  if (file.fd < 0) {
    Fail(operation, kFileNotOpen, 0);
    return;
  }
  // A failed flush returns before SystemCloseFile, so an incomplete rewrite does not go on to be
  // finished as if it were whole.
  if (file.writing && !SystemFlush(file, operation)) return;
  SystemCloseFile(file, operation);
}

void ConsoleWrite(std::string_view text) {
  ConsoleOut(text, IoOperation::kConsoleWrite);
}

void ConsoleWriteLine(std::string_view text) {
  ConsoleOut(text, IoOperation::kConsoleWriteLine);
  // The system's own line end: this console is a terminal of the system.
  ConsoleOut("\n", IoOperation::kConsoleWriteLine);
}

void IOCheck() {
  if (!Failed()) return;
  const PendingError error = pending;
  // Cleared before the message and Halt, so that whatever runs while the program ends does not
  // find the error still pending.
  pending = PendingError{};
  char message[48];
  std::snprintf(message, sizeof message, "Runtime error %03d at %04X:%04X.\n", error.code,
                static_cast<unsigned>(error.operation), static_cast<unsigned>(error.detail));
  // A console that cannot be written changes nothing: the program ends.
  (void)CurrentHost().ConsoleWrite(message);
  Halt(error.code);
}
