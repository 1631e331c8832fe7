#include "script/recorder.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/files/dos_names.h"
#include "platform/files/host_file.h"
#include "platform/graphics/display.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "platform/seam/host.h"
#include "script/quoted_text.h"

namespace {

// More of config.cfg than this is not kept: the shell reads one number.
constexpr std::size_t kConfigKept = 1024;

struct RecorderState {
  int fd = -1;
  const char* path = "";
  uint64_t started_micros = 0;
  // The start's fraction of a second: the replay's clock begins at the whole
  // second, so its waits begin that much later.
  uint64_t clock_offset_micros = 0;
  uint64_t written_ms = 0;
  // The moment of the last input written.
  uint64_t input_ms = 0;
  bool input_written = false;
  int x = kScreenWidth / 2 - 1;
  int y = kScreenHeight / 2 - 1;
  uint8_t held = 0;
} recorder;

char line[QuotedSize(kConfigKept) + 64];

void Stop() {
  ObserveDriverPolls(nullptr);
  close(recorder.fd);
  recorder.fd = -1;
}

// One write a call, so that a crash keeps every line before it. A failed
// write ends the recording with one line on stderr; the shell goes on.
void Write(std::string_view text) {
  while (recorder.fd >= 0 && !text.empty()) {
    const ssize_t n = write(recorder.fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : ENOSPC;
      const int length = std::snprintf(line, sizeof line, "rovos: recording in %s stopped: %s\n",
                                       recorder.path, std::strerror(error));
      if (write(STDERR_FILENO, line, static_cast<std::size_t>(length)) < 0) {
      }
      Stop();
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The compiler checks each call's arguments against its format.
__attribute__((format(printf, 1, 2))) void WriteLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  Write(std::string_view(line, static_cast<std::size_t>(n)));
}

// The wait from the last line written to now, in whole milliseconds of the
// session's clock; the rounding never adds up, as every line stands at its
// own moment rounded down. Input that polls saw apart never shares a
// millisecond: a replay would hand it to the shell at once, and a press and
// release seen by two polls would be a click no poll saw.
void WriteWait(bool own_moment) {
  const uint64_t now =
      CurrentHost().NowMicros() - recorder.started_micros + recorder.clock_offset_micros;
  uint64_t ms = now / 1000;
  if (own_moment) {
    if (recorder.input_written) ms = std::max(ms, recorder.input_ms + 1);
    recorder.input_ms = ms;
    recorder.input_written = true;
  }
  // A moment moved on stays: the line after it never goes back.
  ms = std::max(ms, recorder.written_ms);
  if (ms > recorder.written_ms)
    WriteLine("wait %llu\n", static_cast<unsigned long long>(ms - recorder.written_ms));
  recorder.written_ms = ms;
}

void WriteConfig() {
  char name[kDosNameMax];
  const int fd = FindDosName("config.cfg", name) ? OpenHostDescriptor(name, HostOpen::kRead) : -1;
  if (fd < 0) return WriteLine("config none\n");
  char bytes[kConfigKept + 1];
  std::size_t size = 0;
  for (ssize_t n; size < sizeof bytes && (n = read(fd, bytes + size, sizeof bytes - size)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    size += static_cast<std::size_t>(n);
  }
  close(fd);
  if (size > kConfigKept) {
    size = kConfigKept;
    WriteLine("# config.cfg is longer; its first %zu bytes are kept\n", kConfigKept);
  }
  char quoted[QuotedSize(kConfigKept)];
  const std::size_t length = QuoteText(std::string_view(bytes, size), quoted);
  WriteLine("config %.*s\n", static_cast<int>(length), quoted);
}

}  // namespace

bool StartRecording(const char* path) {
  const int fd = OpenHostDescriptor(path, HostOpen::kReplace);
  if (fd < 0) return false;
  Host& host = CurrentHost();
  recorder = RecorderState{};
  recorder.fd = fd;
  recorder.path = path;
  recorder.started_micros = host.NowMicros();
  const HostClock clock = host.LocalClock();
  recorder.clock_offset_micros = uint64_t{clock.hundredths} * 10'000;
  WriteLine(
      "# R.O.V. OS session recorded %04d-%02d-%02d %02d:%02d:%02d; replay it with\n"
      "#   rovos-replay --scratch %s\n",
      clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second, path);
  WriteLine("time %02d:%02d:%02d\ndate %04d-%02d-%02d\n", clock.hour, clock.minute, clock.second,
            clock.year, clock.month, clock.day);
  WriteConfig();
  ObserveDriverPolls(RecordPoll);
  return true;
}

bool Recording() {
  return recorder.fd >= 0;
}

void RecordPoll(int x, int y, uint8_t held) {
  if (recorder.fd < 0) return;
  if (x == recorder.x && y == recorder.y && held == recorder.held) return;
  WriteWait(true);
  // The position first: a button changes where the pointer is.
  if (x != recorder.x || y != recorder.y) WriteLine("move %d %d\n", x, y);
  constexpr struct {
    uint8_t bit;
    const char* name;
  } kButtonNames[] = {{kLeftButton, "left"}, {kRightButton, "right"}};
  for (const auto& button : kButtonNames)
    if ((held ^ recorder.held) & button.bit)
      WriteLine("%s %s\n", held & button.bit ? "down" : "up", button.name);
  recorder.x = x;
  recorder.y = y;
  recorder.held = held;
}

void RecordShot(const char* name) {
  if (recorder.fd < 0) return;
  WriteWait(false);
  WriteLine("shot %s\n", name);
}

void FinishRecording(std::optional<int> exit_code) {
  if (recorder.fd < 0) return;
  WriteWait(false);
  if (exit_code) WriteLine("expect exit %d\n", *exit_code);
  if (recorder.fd >= 0) Stop();
}
