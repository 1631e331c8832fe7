#include "real_window.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>

#include "process_stats.h"
#include "trace_log.h"
#include "x_session.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLeft = 1, kRight = 3;
// Places on the 640x480 picture, away from the taskbar and its tips.
constexpr int kDeskX = 300, kDeskY = 200;
constexpr int kStartX = 25, kStartY = 470;        // the start button
constexpr int kProgramsX = 64, kProgramsY = 385;  // "Programy"
constexpr int kSettingsX = 64, kSettingsY = 405;  // "Nastavenia"
constexpr int kClockX = 612, kClockY = 470;       // the clock face
constexpr int kQuietMs = 400;                     // nothing drawn for this long: settled
constexpr int kLimitMs = 20'000;                  // any awaited state
// The pointer in motion: a move every 10 ms, 100 a second.
constexpr uint64_t kMovePeriodMicros = 10'000;
// The rows the pointer sweeps across the bare desktop, 2 pixels a move.
constexpr int kSweepRows[] = {180, 200, 220};
constexpr int kSweepLeft = 100, kSweepRight = 538, kSweepStep = 2;
// Up and down over the open start menu's entries, a pixel a move.
constexpr int kMenuDragX = 64, kMenuDragTop = 350, kMenuDragBottom = 458, kMenuDragTrips = 3;
// How long the right button is held on the clock under the open start menu.
constexpr int kHeldSeconds = 3;

struct Point {
  int x, y;
};

struct Program {
  pid_t pid = -1;
  uint64_t started = 0;
};

// Where the program is shown: an X display, or a Wayland compositor's socket
// in its runtime folder.
struct Shown {
  std::string x;
  std::string wayland, runtime;
};

// heap_count: the file the preloaded heap counter keeps its count in; empty: none.
Program Launch(const WindowBenchSetup& setup, const Shown& display, const fs::path& folder,
               const std::string& heap_count = "") {
  Program p;
  p.started = MonotonicMicros();
  p.pid = fork();
  if (p.pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    // The program finds its display as a user's does: by DISPLAY alone, or
    // on Wayland by WAYLAND_DISPLAY with no X at all.
    unsetenv("SDL_VIDEODRIVER");
    if (display.wayland.empty()) {
      setenv("DISPLAY", display.x.c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
    } else {
      unsetenv("DISPLAY");
      setenv("WAYLAND_DISPLAY", display.wayland.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", display.runtime.c_str(), 1);
    }
    setenv("ROVOS_TRACE", (folder / "trace").c_str(), 1);
    if (!heap_count.empty()) {
      setenv("LD_PRELOAD", ROVOS_HEAP_COUNTER, 1);
      setenv("ROVOS_HEAP_COUNT", heap_count.c_str(), 1);
    }
    std::freopen("/dev/null", "w", stdout);
    // Full screen on Wayland, where the compositor places a window where it likes.
    const char* full = display.wayland.empty() ? nullptr : "--fullscreen";
    execl(setup.rovos.c_str(), setup.rovos.c_str(), full, static_cast<char*>(nullptr));
    _exit(127);
  }
  return p;
}

void Stop(Program& p) {
  if (p.pid <= 0) return;
  kill(p.pid, SIGTERM);
  int status;
  waitpid(p.pid, &status, 0);
  p.pid = -1;
}

double Ms(uint64_t from, uint64_t to) {
  return to >= from ? double(to - from) / 1000.0 : -double(from - to) / 1000.0;
}

// The span of `count` Delays starting with the first Delay begun after t;
// negative when the program made fewer.
double AnimationMs(TraceLog& trace, uint64_t t, int count, int ms, int skip = 0) {
  std::vector<TraceSpan> delays = trace.DelaysSince(t);
  std::vector<TraceSpan> of_length;
  for (const TraceSpan& d : delays)
    if (d.ms == ms) of_length.push_back(d);
  if (int(of_length.size()) < skip + count) return -1;
  return Ms(of_length[skip].from, of_length[skip + count - 1].to);
}

// The heap calls the preloaded counter has counted so far.
uint64_t HeapCalls(const fs::path& file) {
  uint64_t count = 0;
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  if (pread(fd, &count, sizeof count, 0) != sizeof count) count = 0;
  close(fd);
  return count;
}

// A sweep along each row of the bare desktop, left to right.
std::vector<Point> DesktopSweep() {
  std::vector<Point> path;
  for (int y : kSweepRows)
    for (int x = kSweepLeft; x <= kSweepRight; x += kSweepStep) path.push_back({x, y});
  return path;
}

// Up and down the open start menu's entries.
std::vector<Point> MenuDrag() {
  std::vector<Point> path;
  for (int trip = 0; trip < kMenuDragTrips; ++trip) {
    for (int y = kMenuDragTop; y < kMenuDragBottom; ++y) path.push_back({kMenuDragX, y});
    for (int y = kMenuDragBottom; y > kMenuDragTop; --y) path.push_back({kMenuDragX, y});
  }
  return path;
}

struct CpuReading {
  uint64_t at, program, server;
};

class Session {
 public:
  Session(const WindowBenchSetup& setup, XSession& x, Samples& samples)
      : setup_(setup),
        x_(x),
        samples_(samples),
        display_{x.display(), "", ""},
        server_(x.server()) {}
  // On Wayland: the compositor's socket and folder, and its process, whose
  // CPU the window's drawing costs too; samples are named "wayland_...".
  Session(const WindowBenchSetup& setup, XSession& x, Samples& samples, const Shown& display,
          pid_t compositor)
      : setup_(setup),
        x_(x),
        samples_(samples),
        display_(display),
        server_(compositor),
        prefix_("wayland_") {}

  bool RunOnce(std::string& error);
  // A run of its own with the heap counter preloaded: heap calls per move.
  bool CountHeapCalls(std::string& error);
  // What a Wayland run measures: start-up, the pointer in motion, memory.
  bool RunOnWayland(std::string& error);

 private:
  // A fresh folder with the font, the config and the trace, and the program in it.
  bool Start(const fs::path& folder, const std::string& heap_count, std::string& error);
  void Finish(const fs::path& folder);
  CpuReading Cpu() { return {MonotonicMicros(), CpuMicros(program_.pid), CpuMicros(server_)}; }
  // The program's CPU and the same with the X server's added, in % of a core.
  void AddCpu(const std::string& name, const CpuReading& a, const CpuReading& b) {
    const double span = double(b.at - a.at);
    Add(name + "_cpu", 100.0 * double(b.program - a.program) / span);
    Add(name + "_cpu_x", 100.0 * double(b.program - a.program + b.server - a.server) / span);
  }
  // Moves through the points at 100 moves a second; when each move was sent.
  std::vector<uint64_t> MoveAlong(const std::vector<Point>& path) {
    std::vector<uint64_t> sent;
    const uint64_t start = MonotonicMicros();
    for (size_t i = 0; i < path.size(); ++i) {
      const uint64_t at = start + i * kMovePeriodMicros, now = MonotonicMicros();
      if (at > now) SleepMicros(at - now);
      sent.push_back(x_.MoveTo(path[i].x, path[i].y));
    }
    return sent;
  }
  void PointerInMotion();
  void DragAcrossMenu();
  void HoldRightOnClock();

  void Add(const std::string& name, double value) {
    if (value >= 0) samples_[prefix_ + name].push_back(value);
    if (setup_.verbose)
      std::fprintf(stderr, "  %s%s: %.3f\n", prefix_.c_str(), name.c_str(), value);
  }
  // Waits for the program to settle: nothing drawn or delayed for a while.
  void Quiet() {
    if (!trace_->AwaitQuiet(kQuietMs, kLimitMs)) std::fprintf(stderr, "warning: never settled\n");
  }
  // The same after input sent at t that shows something: its first frame first.
  void QuietAfter(uint64_t t) {
    if (!trace_->FrameAfter(t, kLimitMs)) std::fprintf(stderr, "warning: nothing shown\n");
    Quiet();
  }
  double IdleCpuPercent(int& frames, int& minutes);
  // Moves there, rests, and clicks; returns when the press was sent.
  uint64_t Click(int x, int y, int button) {
    x_.MoveTo(x, y);
    SleepMicros(30'000);
    const uint64_t t = x_.Button(button, true);
    SleepMicros(50'000);
    x_.Button(button, false);
    return t;
  }
  // From the input sent at t to the end of the first frame begun after it.
  double LatencyMs(uint64_t t) {
    auto f = trace_->FrameAfter(t, 2000);
    return f ? Ms(t, f->to) : -1;
  }

  const WindowBenchSetup& setup_;
  XSession& x_;
  Samples& samples_;
  TraceLog* trace_ = nullptr;
  Program program_;
  Shown display_;
  pid_t server_;
  std::string prefix_;
};

double Session::IdleCpuPercent(int& frames, int& minutes) {
  const time_t wall0 = time(nullptr);
  const uint64_t t0 = MonotonicMicros(), cpu0 = CpuMicros(program_.pid);
  SleepMicros(uint64_t(setup_.idle_seconds) * 1'000'000);
  const uint64_t t1 = MonotonicMicros(), cpu1 = CpuMicros(program_.pid);
  const time_t wall1 = time(nullptr);
  frames = trace_->FramesBetween(t0, t1);
  // The clock's redraw of a minute that began just before the span may
  // still fall into it.
  minutes = int(wall1 / 60 - (wall0 - 2) / 60);
  return 100.0 * double(cpu1 - cpu0) / double(t1 - t0);
}

fs::path RunFolder() {
  static int run = 0;
  return fs::temp_directory_path() /
         ("rovos-bench-" + std::to_string(getpid()) + "-" + std::to_string(++run));
}

bool Session::Start(const fs::path& folder, const std::string& heap_count, std::string& error) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(setup_.font, folder / "LITT.CHR");
  std::FILE* config = std::fopen((folder / "config.cfg").c_str(), "wb");
  std::fputs("1\r\n", config);
  std::fclose(config);
  x_.Park();
  program_ = Launch(setup_, display_, folder, heap_count);
  auto first = trace_->FrameAfter(0, kLimitMs);
  if (!first || (display_.wayland.empty() && !x_.FindWindow("R.O.V. OS", kLimitMs))) {
    Stop(program_);
    error = "the program showed no window";
    return false;
  }
  if (heap_count.empty()) Add("startup", Ms(program_.started, first->to));
  Quiet();
  return true;
}

void Session::Finish(const fs::path& folder) {
  Stop(program_);
  // A verbose run keeps the trace for a closer look.
  if (setup_.verbose)
    std::fprintf(stderr, "  trace kept in %s\n", (folder / "trace").c_str());
  else
    fs::remove_all(folder);
  trace_ = nullptr;
}

// The pointer swept across the bare desktop at 100 moves a second: what it
// costs, how many frames show it, and how soon each move is shown.
void Session::PointerInMotion() {
  QuietAfter(x_.MoveTo(kSweepLeft, kSweepRows[0]));
  const std::vector<Point> path = DesktopSweep();
  const CpuReading a = Cpu();
  const std::vector<uint64_t> sent = MoveAlong(path);
  SleepMicros(kMovePeriodMicros);
  const CpuReading b = Cpu();
  Quiet();
  AddCpu("motion", a, b);
  // Each move is shown by the first frame at its place or beyond it on its row.
  for (size_t i = 0; i < path.size(); ++i) {
    for (const TraceSpan& f : trace_->frames) {
      if (f.from < sent[i] || f.y != path[i].y || f.x < path[i].x) continue;
      Add("motion_latency", Ms(sent[i], f.to));
      break;
    }
  }
  // The closest two frames come in the motion.
  std::vector<uint64_t> starts;
  for (const TraceSpan& f : trace_->frames)
    if (f.from >= a.at && f.from < b.at) starts.push_back(f.from);
  double closest = 1e9;
  for (size_t i = 1; i < starts.size(); ++i)
    closest = std::min(closest, Ms(starts[i - 1], starts[i]));
  if (starts.size() < 2) return;
  Add("frame_spacing", closest);
  // Counted from the first frame to the last, as a display counts refreshes.
  Add("motion_fps", 1e6 * double(starts.size() - 1) / double(starts.back() - starts.front()));
}

// Up and down the open start menu's entries at 100 moves a second.
void Session::DragAcrossMenu() {
  QuietAfter(Click(kStartX, kStartY, kLeft));
  QuietAfter(x_.MoveTo(kMenuDragX, kMenuDragTop));
  const CpuReading a = Cpu();
  MoveAlong(MenuDrag());
  SleepMicros(kMovePeriodMicros);
  AddCpu("menu_drag", a, Cpu());
  Quiet();
  QuietAfter(Click(400, 100, kLeft));  // outside: the menu closes
}

// With the start menu open, the right button held on the clock: every pass
// of the shell draws and removes the date tip, with no input coming.
void Session::HoldRightOnClock() {
  QuietAfter(Click(kStartX, kStartY, kLeft));
  QuietAfter(x_.MoveTo(kClockX, kClockY));
  x_.Button(kRight, true);
  SleepMicros(300'000);
  const CpuReading a = Cpu();
  SleepMicros(uint64_t(kHeldSeconds) * 1'000'000);
  const CpuReading b = Cpu();
  Add("held_fps", 1e6 * trace_->FramesBetween(a.at, b.at) / double(b.at - a.at));
  // The release may show nothing new: the tip stays while the pointer does.
  x_.Button(kRight, false);
  Quiet();
  AddCpu("held", a, b);
  QuietAfter(Click(600, 300, kLeft));  // outside: the menu closes
}

bool Session::CountHeapCalls(std::string& error) {
  const fs::path folder = RunFolder();
  TraceLog trace((folder / "trace").string());
  trace_ = &trace;
  const fs::path count = folder.string() + "-heap";
  {
    const uint64_t zero = 0;
    std::FILE* f = std::fopen(count.c_str(), "wb");
    std::fwrite(&zero, sizeof zero, 1, f);
    std::fclose(f);
  }
  if (!Start(folder, count.string(), error)) return false;
  QuietAfter(x_.MoveTo(kSweepLeft, kSweepRows[0]));
  const std::vector<Point> path = DesktopSweep();
  const uint64_t before = HeapCalls(count);
  MoveAlong(path);
  Quiet();
  Add("heap_per_move", double(HeapCalls(count) - before) / double(path.size()));
  fs::remove(count);
  Finish(folder);
  return true;
}

bool Session::RunOnce(std::string& error) {
  const fs::path folder = RunFolder();
  TraceLog trace((folder / "trace").string());
  trace_ = &trace;
  if (!Start(folder, "", error)) return false;
  QuietAfter(x_.MoveTo(kDeskX, kDeskY));

  int frames = 0, minutes = 0;
  Add("idle_desktop", IdleCpuPercent(frames, minutes));
  Add("idle_frames", std::max(frames - minutes, 0));

  // Pairs of moves, the second at a random moment after the first: it may
  // find the frame pacing busy with the frame of the first.
  std::mt19937 random(12345);
  for (int i = 0; i < 15; ++i) {
    const int y = kDeskY + (i % 5) * 10;
    const uint64_t a = x_.MoveTo(kDeskX + 40, y);
    SleepMicros(std::uniform_int_distribution<uint64_t>(0, 20'000)(random));
    const uint64_t b = x_.MoveTo(kDeskX, y);
    auto fb = trace.FrameShowing(b, kDeskX, y, 2000);
    auto fa = trace.FrameShowing(a, kDeskX + 40, y, 0);
    // The first is never shown when the second came before its frame.
    if (fa && (!fb || fa->to <= fb->from)) Add("move_latency", Ms(a, fa->to));
    if (fb) Add("move_latency", Ms(b, fb->to));
    SleepMicros(60'000);
  }
  QuietAfter(x_.MoveTo(kDeskX, kDeskY + 5));

  // A steady drag, a move every 2 ms: now the frames are paced, and each
  // move waits for the frame that shows it.
  {
    constexpr int kMoves = 150;
    uint64_t sent[kMoves];
    for (int i = 0; i < kMoves; ++i) {
      sent[i] = x_.MoveTo(150 + 2 * i, kDeskY + 5);
      SleepMicros(2000);
    }
    Quiet();
    // Each move is shown by the first frame at its place or beyond it.
    trace.Update();
    for (int i = 0; i < kMoves; ++i) {
      for (const TraceSpan& f : trace.frames) {
        if (f.from < sent[i] || f.y != kDeskY + 5 || f.x < 150 + 2 * i) continue;
        Add("drag_latency", Ms(sent[i], f.to));
        break;
      }
    }
  }
  QuietAfter(x_.MoveTo(kDeskX, kDeskY + 5));

  // A click on the bare desktop changes nothing, so shows nothing.
  uint64_t t = Click(kDeskX, kDeskY + 5, kLeft);
  SleepMicros(300'000);
  Add("unchanged_frames", trace.FramesBetween(t, MonotonicMicros()));

  // The start menu: the press shows the start button pressed, the release
  // wipes the menu open.
  QuietAfter(x_.MoveTo(kStartX, kStartY));  // the tip over the start button
  t = x_.Button(kLeft, true);
  Add("press_latency", LatencyMs(t));
  SleepMicros(50'000);
  t = x_.Button(kLeft, false);
  QuietAfter(t);
  Add("start_wipe", AnimationMs(trace, t, 119, 1));

  // Resting on "Programy": the hover delay, then the submenu's wipe.
  t = x_.MoveTo(kProgramsX, kProgramsY);
  QuietAfter(t);
  Add("hover_delay", AnimationMs(trace, t, 1000, 1));
  Add("programs_wipe", AnimationMs(trace, t, 51, 1, 1000));
  Add("idle_menu", IdleCpuPercent(frames, minutes));
  Add("idle_frames", std::max(frames - minutes, 0));

  // Leaving "Programy" during the hover delay: the submenu at once.
  QuietAfter(x_.MoveTo(kSettingsX, kSettingsY));
  t = x_.MoveTo(kProgramsX, kProgramsY);
  SleepMicros(300'000);
  const uint64_t left = x_.MoveTo(400, kProgramsY);
  QuietAfter(left);
  {
    std::vector<TraceSpan> delays = trace.DelaysSince(t);
    if (!delays.empty()) {
      auto f = trace.FrameAfter(delays.back().to, 0);
      if (f) Add("leave_programs", Ms(left, f->to));
      // The move is seen within a millisecond, by the Delay under way.
      int late = 0;
      for (const TraceSpan& d : delays) late += d.from > left + 2000;
      Add("leave_delays", late);
      if (setup_.verbose)
        std::fprintf(stderr, "  left Programy at %llu\n", (unsigned long long)left);
    }
  }
  QuietAfter(Click(400, 100, kLeft));  // outside: the menu closes

  // The desktop menu slides down from the pointer; a click outside closes it.
  QuietAfter(x_.MoveTo(kDeskX, kDeskY));
  t = x_.Button(kRight, true);
  Add("press_latency", LatencyMs(t));
  SleepMicros(50'000);
  x_.Button(kRight, false);
  QuietAfter(t);
  Add("desktop_slide", AnimationMs(trace, t, 51, 3));
  QuietAfter(Click(50, 50, kLeft));

  // The clock menu slides up out of the taskbar; a click outside closes it,
  // where the desktop menu that gets the same right click does not open.
  QuietAfter(x_.MoveTo(kClockX, kClockY));  // the date tip
  t = x_.Button(kRight, true);
  SleepMicros(50'000);
  x_.Button(kRight, false);
  QuietAfter(t);
  Add("clock_slide", AnimationMs(trace, t, 41, 4));
  QuietAfter(Click(600, 300, kLeft));

  PointerInMotion();
  DragAcrossMenu();
  HoldRightOnClock();

  trace.Update();
  std::vector<double> presents;
  for (const TraceSpan& f : trace.frames) presents.push_back(Ms(f.from, f.to));
  std::sort(presents.begin(), presents.end());
  if (!presents.empty()) Add("present", presents[presents.size() / 2]);
  Add("peak_rss", double(PeakResidentKiB(program_.pid)) / 1024.0);
  Add("threads", ThreadCount(program_.pid));
  Finish(folder);
  return true;
}

bool Session::RunOnWayland(std::string& error) {
  const fs::path folder = RunFolder();
  TraceLog trace((folder / "trace").string());
  trace_ = &trace;
  if (!Start(folder, "", error)) return false;
  PointerInMotion();
  Add("peak_rss", double(PeakResidentKiB(program_.pid)) / 1024.0);
  Finish(folder);
  return true;
}

// weston with its X11 back-end on the X server, its output the server's
// whole screen; its socket in a runtime folder of its own.
class Compositor {
 public:
  ~Compositor() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (!display_.runtime.empty()) fs::remove_all(display_.runtime);
  }

  bool Start(const XSession& x, std::string& error) {
    display_.runtime =
        (fs::temp_directory_path() / ("rovos-bench-wl-" + std::to_string(getpid()))).string();
    display_.wayland = "rovos-bench";
    fs::create_directories(display_.runtime);
    fs::permissions(display_.runtime, fs::perms::owner_all);
    pid_ = fork();
    if (pid_ == 0) {
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDERR_FILENO);
      dup2(quiet, STDOUT_FILENO);
      setenv("DISPLAY", x.display().c_str(), 1);
      setenv("XDG_RUNTIME_DIR", display_.runtime.c_str(), 1);
      const std::string width = "--width=" + std::to_string(kScreenWidth),
                        height = "--height=" + std::to_string(kScreenHeight);
      execlp("weston", "weston", "--backend=x11-backend.so", width.c_str(), height.c_str(),
             "--socket=rovos-bench", "--idle-time=0", static_cast<char*>(nullptr));
      _exit(127);
    }
    const fs::path socket = fs::path(display_.runtime) / display_.wayland;
    const uint64_t until = MonotonicMicros() + uint64_t(kLimitMs) * 1000;
    while (!fs::exists(socket)) {
      if (MonotonicMicros() > until || waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        error = "weston did not start (is it installed?)";
        return false;
      }
      SleepMicros(20'000);
    }
    return true;
  }

  const Shown& display() const { return display_; }
  pid_t pid() const { return pid_; }

  // The X server's screen and the compositor's output.
  static constexpr int kScreenWidth = 1024, kScreenHeight = 768;

 private:
  pid_t pid_ = -1;
  Shown display_;
};

}  // namespace

bool RunWaylandBench(const WindowBenchSetup& setup, Samples& samples, std::string& error) {
  XSession x;
  if (!x.Start(error)) return false;
  Compositor weston;
  if (!weston.Start(x, error)) return false;
  // In full screen the picture lies whole and centred on the output.
  x.PlacePicture((Compositor::kScreenWidth - 640) / 2, (Compositor::kScreenHeight - 480) / 2);
  for (int rep = 0; rep < setup.repetitions; ++rep) {
    if (setup.verbose) std::fprintf(stderr, "Wayland run %d\n", rep + 1);
    Session session(setup, x, samples, weston.display(), weston.pid());
    if (!session.RunOnWayland(error)) return false;
  }
  return true;
}

bool RunWindowBench(const WindowBenchSetup& setup, Samples& samples, std::string& error) {
  XSession x;
  if (!x.Start(error)) return false;
  for (int rep = 0; rep < setup.repetitions; ++rep) {
    if (setup.verbose) std::fprintf(stderr, "window run %d\n", rep + 1);
    Session session(setup, x, samples);
    if (!session.RunOnce(error) || !session.CountHeapCalls(error)) return false;
  }
  return true;
}
