// Once started, the shell and its platform services run on what they hold
// already: a scripted tour of every menu and dialog makes no heap allocation.
//
// This executable replaces malloc and the global operator new with counting
// ones. The shell runs in a child process on the scripted host; a "probe
// start" and a "probe stop" in the script bound the span that is counted, and
// the hooks the script calls in that span allocate nothing themselves.
#include <execinfo.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/scripted/scripted_host.h"
#include "picture_files/picture_movie.h"
#include "platform/graphics/display.h"
#include "platform/seam/host.h"
#include "script/script.h"
#include "script_steps.h"
#include "shell/startup.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

bool counting = false;
long counted = 0;
// Where the first counted allocation came from, to name the culprit.
constexpr int kMaxFrames = 24;
void* first_frames[kMaxFrames];
int first_frame_count = 0;
bool recording = false;

void Count() {
  if (!counting || recording) return;
  if (counted++ == 0) {
    recording = true;
    first_frame_count = backtrace(first_frames, kMaxFrames);
    recording = false;
  }
}

}  // namespace

extern "C" {
void* malloc(size_t size) noexcept {
  Count();
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
  Count();
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) noexcept {
  Count();
  return __libc_realloc(block, size);
}
void free(void* block) noexcept {
  __libc_free(block);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept {
  Count();
  return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) noexcept {
  Count();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, size_t alignment, size_t size) noexcept {
  Count();
  *block = __libc_memalign(alignment, size);
  return *block == nullptr ? ENOMEM : 0;
}
}

// operator new counts on its own and goes to the allocator directly, so one
// allocation is never counted twice.
namespace {
void* New(size_t size) {
  Count();
  if (void* block = __libc_malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* NewAligned(size_t size, std::align_val_t alignment) {
  Count();
  if (void* block = __libc_memalign(static_cast<size_t>(alignment), size == 0 ? 1 : size))
    return block;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t size) {
  return New(size);
}
void* operator new[](size_t size) {
  return New(size);
}
void* operator new(size_t size, std::align_val_t alignment) {
  return NewAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return NewAligned(size, alignment);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  Count();
  return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  Count();
  return __libc_malloc(size == 0 ? 1 : size);
}
void operator delete(void* block) noexcept {
  __libc_free(block);
}
void operator delete[](void* block) noexcept {
  __libc_free(block);
}
void operator delete(void* block, size_t) noexcept {
  __libc_free(block);
}
void operator delete[](void* block, size_t) noexcept {
  __libc_free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  __libc_free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  __libc_free(block);
}
void operator delete(void* block, size_t, std::align_val_t) noexcept {
  __libc_free(block);
}
void operator delete[](void* block, size_t, std::align_val_t) noexcept {
  __libc_free(block);
}

namespace {

namespace fs = std::filesystem;

int report_fd = -1;
bool span_closed = false;

// The child's last word: the count, whether the span was closed, and where
// the first counted allocation was made. Nothing here allocates.
[[noreturn]] void Report(const char* how) {
  counting = false;
  char line[128];
  const int n = std::snprintf(line, sizeof line, "%s %ld %d\n", how, counted, span_closed ? 1 : 0);
  if (write(report_fd, line, static_cast<size_t>(n)) < 0) _exit(2);
  if (counted > 0) backtrace_symbols_fd(first_frames, first_frame_count, report_fd);
  _exit(0);
}

struct Outcome {
  std::string end;  // "exit" or "ended"
  long allocations = -1;
  bool span_closed = false;
  std::string first_allocation;  // the call stack of the first one
};

Outcome RunShell(const std::string& script) {
  std::vector<ScriptEvent> events;
  std::string error;
  if (!ParseScript(script, events, error)) {
    ADD_FAILURE() << "script " << error;
    return {};
  }
  std::string folder = (fs::temp_directory_path() / "rovos-alloc-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return {};
  }
  std::ofstream(fs::path(folder) / "config.cfg", std::ios::binary) << "3\r\n";
  fs::copy_file(ROVOS_LITT_CHR, fs::path(folder) / "LITT.CHR");

  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    report_fd = fds[1];
    if (chdir(folder.c_str()) != 0) _exit(127);
    alarm(60);
    // The first call of backtrace loads what it needs; not within the span.
    void* frame;
    backtrace(&frame, 1);
    ScriptedHostHooks hooks;
    hooks.probe = [](std::string_view name) {
      static int* volatile kept;
      if (name == "start") counting = true;
      if (name == "stop") {
        counting = false;
        span_closed = true;
      }
      if (name == "allocate") {
        kept = new int(1);
        delete kept;
      }
    };
    hooks.exit = [](int) { Report("exit"); };
    hooks.script_ended = [] { Report("ended"); };
    ScriptedHost host(std::move(events), std::move(hooks));
    UseHost(host);
    ShellMain();
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  fs::remove_all(folder);

  Outcome outcome;
  const std::size_t line_end = text.find('\n');
  char how[16] = {};
  int closed = 0;
  if (std::sscanf(text.c_str(), "%15s %ld %d", how, &outcome.allocations, &closed) != 3)
    ADD_FAILURE() << "the shell reported nothing, status " << status;
  outcome.end = how;
  outcome.span_closed = closed != 0;
  if (line_end != std::string::npos) outcome.first_allocation = text.substr(line_end + 1);
  return outcome;
}

// What the pointer does: rest somewhere for ms, or move there, rest 100 ms,
// click a button and leave the shell ms to answer. Each click is preceded by
// a move and a pause: a press on arrival would be taken by the loop of
// whatever the pointer left.
enum Hand { kRest, kLeft, kRight };
struct Step {
  Hand hand;
  int x, y, ms;
};

std::string Script(std::initializer_list<Step> steps) {
  std::string script;
  for (const Step& s : steps)
    script += s.hand == kRest ? RestAt(s.x, s.y, s.ms)
                              : PressAt(s.x, s.y, s.ms, s.hand == kLeft ? "left" : "right");
  return script;
}

// Every place the pointer can make the shell draw, from the tips to each
// dialog's buttons, at 640x480 (the screen's centre is (319, 239)).
const std::string kTour = Script({
    // The date tip over the clock, the tip over the start button.
    {kRest, 612, 470, 300},
    {kRest, 300, 200, 100},
    {kRest, 25, 470, 300},
    {kRest, 300, 200, 100},
    // The start menu: each entry highlighted, the Programs submenu shown,
    // "Programy" and a submenu row clicked, then a click outside closes it.
    {kLeft, 25, 470, 400},
    {kRest, 64, 352, 100},
    {kRest, 64, 385, 1500},
    {kLeft, 64, 385, 100},
    {kLeft, 180, 360, 100},
    {kRest, 64, 405, 100},
    {kRest, 64, 425, 100},
    {kRest, 64, 445, 100},
    {kLeft, 400, 100, 300},
    // "Nastavenia" and "Napoveda" close it.
    {kLeft, 25, 470, 400},
    {kLeft, 64, 405, 300},
    {kLeft, 25, 470, 400},
    {kLeft, 64, 425, 300},
    // The About dialog and its OK.
    {kLeft, 25, 470, 400},
    {kLeft, 64, 352, 300},
    {kLeft, 160, 315, 300},
    // The desktop menu and the colour dialog: a swatch and OK, which repaints
    // the desktop and writes config.cfg; then a swatch and "Zrusit".
    {kRight, 300, 200, 400},
    {kLeft, 330, 211, 300},
    {kLeft, 250, 175, 100},
    {kLeft, 270, 330, 300},
    {kRight, 300, 200, 400},
    {kLeft, 330, 211, 300},
    {kLeft, 250, 235, 100},
    {kLeft, 340, 330, 300},
    // The resolution dialog: an entry and OK, an entry and "Zrusit".
    {kRight, 300, 200, 400},
    {kLeft, 330, 236, 300},
    {kLeft, 300, 235, 100},
    {kLeft, 280, 305, 300},
    {kRight, 300, 200, 400},
    {kLeft, 330, 236, 300},
    {kLeft, 300, 215, 100},
    {kLeft, 340, 305, 300},
    // The desktop menu closed by a click outside it.
    {kRight, 300, 200, 400},
    {kLeft, 50, 50, 300},
    // The clock menu: each item chosen, then a click outside, where the
    // desktop menu that gets the same right click does not open.
    {kRest, 612, 470, 300},
    {kRight, 612, 470, 400},
    {kLeft, 580, 438, 300},
    {kRest, 612, 470, 300},
    {kRight, 612, 470, 400},
    {kLeft, 580, 458, 300},
    {kRest, 612, 470, 300},
    {kRight, 612, 470, 400},
    {kLeft, 600, 300, 300},
});
// Shut-down from the start menu, after the counted span.
const std::string kShutDown = Script({
    {kLeft, 25, 470, 400},
    {kLeft, 64, 445, 300},
});

TEST(Allocation, NoneWhileTouringEveryMenuAndDialog) {
  const Outcome outcome =
      RunShell(Wait(200) + "probe start\n" + kTour + "probe stop\n" + kShutDown);
  EXPECT_EQ(outcome.end, "exit");
  EXPECT_TRUE(outcome.span_closed);
  // The benchmark reads this line.
  std::printf("allocations after start-up: %ld\n", outcome.allocations);
  EXPECT_EQ(outcome.allocations, 0) << "the first one was made at:\n" << outcome.first_allocation;
}

// Without this the zero above could come from a counter that never counts.
TEST(Allocation, AnAllocationInTheSpanIsCounted) {
  const Outcome outcome = RunShell("wait 100\nprobe start\nprobe allocate\nprobe stop\nwait 100\n");
  EXPECT_EQ(outcome.end, "ended");
  EXPECT_TRUE(outcome.span_closed);
  EXPECT_EQ(outcome.allocations, 1);
  EXPECT_NE(outcome.first_allocation.find("allocation_test"), std::string::npos)
      << outcome.first_allocation;
}

// A movie's memory stays what its first frames made it, however long it
// runs: ten minutes of a pointer moving at the window's 60 frames a second,
// the bytes streamed into a sink that only counts them.
TEST(Allocation, NoneWhileAMovieOfTenMinutesIsCoded) {
  class CountingSink final : public ByteSink {
   public:
    bool Append(const uint8_t*, std::size_t size) override {
      bytes += size;
      return true;
    }
    bool Overwrite(std::size_t, uint8_t) override { return true; }
    std::size_t bytes = 0;
  } sink;
  constexpr uint64_t kFrameMicros = 1'000'000 / 60;
  constexpr int kFrames = 10 * 60 * 60;
  std::vector<uint8_t> picture(std::size_t(kScreenWidth) * kScreenHeight, 3);
  PictureMovie movie;
  ASSERT_TRUE(movie.Begin(sink));
  const auto show = [&](int frame) {
    // The pointer, a block of 11x16, goes round the screen.
    const int x = frame * 7 % (kScreenWidth - 11), y = frame * 3 % (kScreenHeight - 16);
    std::fill(picture.begin(), picture.end(), 3);
    for (int row = 0; row < 16; ++row)
      std::fill_n(picture.begin() + (y + row) * kScreenWidth + x, 11, 15);
    movie.Show(picture.data(), frame * kFrameMicros);
  };
  for (int frame = 0; frame < 3; ++frame) show(frame);
  counted = 0;
  counting = true;
  for (int frame = 3; frame < kFrames; ++frame) show(frame);
  counting = false;
  EXPECT_EQ(counted, 0);
  EXPECT_TRUE(movie.End(kFrames * kFrameMicros));
  // Every other picture lasted less than two hundredths and gave way.
  EXPECT_EQ(movie.frames(), kFrames / 2);
  EXPECT_GT(sink.bytes, std::size_t(kFrames) * 20);
}

}  // namespace
