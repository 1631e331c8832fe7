#include "script/recorder.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/files/checked_open.h"
#include "platform/files/dos_names.h"
#include "platform/files/run_files.h"
#include "platform/files/write_all.h"
#include "platform/graphics/display.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "platform/seam/host.h"
#include "platform/seam/program_end.h"
#include "script/quoted_text.h"
#include "script/script_commands.h"
#include "script/shown_name.h"

namespace {

// More of config.cfg than this is not kept: the shell reads one number.
constexpr std::size_t kConfigKept = 1024;

struct RecorderState {
  int fd = -1;
  const char* path = "";
  // As a message shows it; made before the recording runs.
  std::string shown_path;
  uint64_t started_micros = 0;
  // The start's fraction of a second: the replay's clock begins at the whole
  // second, so its waits begin that much later.
  uint64_t clock_offset_micros = 0;
  uint64_t written_ms = 0;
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
  if (recorder.fd < 0 || WriteAll(recorder.fd, text) == text.size()) return;
  const int error = errno != 0 ? errno : ENOSPC;
  Stop();
  const std::string_view parts[] = {"rovos: recording in ", recorder.shown_path,
                                    " stopped: ", std::strerror(error), "\n"};
  // Nothing more can be done about a stderr that fails too.
  for (const std::string_view part : parts) (void)WriteAll(STDERR_FILENO, part);
}

// The compiler checks each call's arguments against its format.
__attribute__((format(printf, 1, 2))) void WriteLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // No line of ours comes near the buffer's end; a longer one is cut, never read beyond.
  if (n > 0) Write(std::string_view(line, std::min(static_cast<std::size_t>(n), sizeof line - 1)));
}

// A command's line, as the language writes it.
template <class Arguments>
void WriteCommand(const Arguments& arguments) {
  Write(std::string_view(line, WriteScriptLine(arguments, line)));
}

void WriteConfigCommand(std::optional<std::string_view> quoted) {
  Write(std::string_view(line, WriteConfigLine(quoted, line)));
}

// The wait from the last line written to now, in whole milliseconds of the
// session's clock; the rounding never adds up, as every line stands at its
// own moment rounded down. Two changes of the buttons never share a
// millisecond, as the driver keeps each that long before the next
// (mouse_driver.h), in the session as in its replay.
void WriteWait() {
  const uint64_t now =
      CurrentHost().NowMicros() - recorder.started_micros + recorder.clock_offset_micros;
  const uint64_t ms = std::max(now / 1000, recorder.written_ms);
  if (ms > recorder.written_ms) WriteCommand(Wait{ms - recorder.written_ms});
  recorder.written_ms = ms;
}

void WriteConfig() {
  char name[kDosNameMax];
  if (!FindDosName("config.cfg", name)) return WriteConfigCommand(std::nullopt);
  // Never waiting on a pipe: what the shell would refuse is told, and left out.
  const int fd = OpenInputFile(name);
  if (fd < 0) {
    WriteLine("# config.cfg cannot be read: %s\n", OpenProblem(errno).c_str());
    return WriteConfigCommand(std::nullopt);
  }
  std::string kept;
  ReadAtMost(fd, kConfigKept + 1, kept);
  close(fd);
  char bytes[kConfigKept + 1];
  std::size_t size = kept.copy(bytes, sizeof bytes);
  if (size > kConfigKept) {
    size = kConfigKept;
    WriteLine("# config.cfg is longer; its first %zu bytes are kept\n", kConfigKept);
  }
  char quoted[QuotedSize(kConfigKept)];
  const std::size_t length = QuoteText(std::string_view(bytes, size), quoted);
  WriteConfigCommand(std::string_view(quoted, length));
}

}  // namespace

std::string RecordingPathProblem(const char* path) {
  if (HasControlCharacter(path))
    return "a name with a control character (a line end, a tab, an escape) is not taken";
  RunFiles files;
  files.TakeShellFiles();
  return files.Problem(path, "a recording");
}

bool StartRecording(const char* path, bool replace) {
  const int fd = OpenOutputFile(path, replace);
  if (fd < 0) return false;
  Host& host = CurrentHost();
  recorder = RecorderState{};
  recorder.fd = fd;
  recorder.path = path;
  recorder.shown_path = ShownName(path);
  recorder.started_micros = host.NowMicros();
  const HostClock clock = host.LocalClock();
  recorder.clock_offset_micros = uint64_t{clock.hundredths} * 10'000;
  WriteLine("# R.O.V. OS session recorded %04d-%02d-%02d %02d:%02d:%02d; replay it with\n",
            clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second);
  // The path apart from the buffer: it may be as long as the system allows.
  Write("#   rovos-replay --scratch ");
  Write(path);
  Write("\n");
  WriteCommand(SetTimeOfDay{clock.hour * 3600 + clock.minute * 60 + clock.second});
  WriteCommand(SetDate{clock.year, clock.month, clock.day});
  WriteConfig();
  ObserveDriverPolls(RecordPoll);
  AtProgramEnd(FinishRecording);
  return true;
}

bool Recording() {
  return recorder.fd >= 0;
}

void RecordPoll(int x, int y, uint8_t held) {
  if (recorder.fd < 0) return;
  if (x == recorder.x && y == recorder.y && held == recorder.held) return;
  WriteWait();
  // The position first: a button changes where the pointer is.
  if (x != recorder.x || y != recorder.y) WriteCommand(MovePointer{x, y});
  for (const uint8_t button : {kLeftButton, kRightButton})
    if ((held ^ recorder.held) & button) {
      if (held & button)
        WriteCommand(PressButton{button});
      else
        WriteCommand(ReleaseButton{button});
    }
  recorder.x = x;
  recorder.y = y;
  recorder.held = held;
}

void RecordShot(const char* name) {
  if (recorder.fd < 0) return;
  WriteWait();
  Write(std::string_view(line, WriteShotLine(name, line)));
}

void RecordMark(std::string_view text) {
  if (recorder.fd < 0) return;
  WriteWait();
  char quoted[QuotedSize(kMarkKept)];
  const std::size_t length = QuoteText(text.substr(0, kMarkKept), quoted);
  Write(std::string_view(line, WriteMarkLine(std::string_view(quoted, length), line)));
}

void FinishRecording(std::optional<int> exit_code) {
  if (recorder.fd < 0) return;
  WriteWait();
  if (exit_code) WriteCommand(ExpectExit{*exit_code});
  if (recorder.fd >= 0) Stop();
}
