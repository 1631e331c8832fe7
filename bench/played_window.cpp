#include "played_window.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "process_stats.h"
#include "x_session.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLimitMs = 60'000;
constexpr int kTenMinutesOfMoves = 60'000, kHourOfMoves = 360'000;
constexpr int kMotionSeconds = 10;

// Steady motion: a move every 10 ms in circles above the taskbar, as the
// headless hour.
void WriteMotion(const fs::path& path, int moves) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < moves; ++i) {
    const double angle = i / 50.0;
    out << "move " << 320 + int(200 * std::cos(angle)) << ' ' << 240 + int(150 * std::sin(angle))
        << "\nwait 10\n";
  }
}

pid_t Play(const std::string& rovos, const std::string& display, const fs::path& folder,
           const char* script, const std::string& start) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", display.c_str(), 1);
    std::freopen("/dev/null", "w", stdout);
    execl(rovos.c_str(), rovos.c_str(), "--play", script, "--start", start.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// The player shows the time it plays in its title, and "seeking" until the
// picture of the time sought is shown: when that is gone, the seek has
// arrived. The monotonic time then; 0 after the limit.
uint64_t Arrived(XSession& x) {
  const uint64_t until = MonotonicMicros() + uint64_t(kLimitMs) * 1000;
  while (MonotonicMicros() < until) {
    const std::string title = x.Title();
    if (title.find(" / ") != std::string::npos && title.find("seeking") == std::string::npos)
      return MonotonicMicros();
    SleepMicros(1000);
  }
  return 0;
}

double Seconds(uint64_t from, uint64_t to) {
  return to == 0 ? NAN : double(to - from) / 1e6;
}

// Opens script at start: the seconds from exec to its picture; then, with
// back, the seconds from the Left key (5 s back: a fresh shell run to
// there) to that picture.
bool SeekIn(const WindowBenchSetup& setup, XSession& x, const fs::path& folder, const char* script,
            const std::string& start, double& open, double* back, std::string& error) {
  x.Park();
  const uint64_t began = MonotonicMicros();
  const pid_t pid = Play(setup.rovos, x.display(), folder, script, start);
  if (!x.FindWindow("R.O.V. OS", kLimitMs)) {
    Stop(pid);
    error = "rovos --play showed no window";
    return false;
  }
  open = Seconds(began, Arrived(x));
  if (back != nullptr && !std::isnan(open)) {
    const uint64_t pressed = MonotonicMicros();
    x.Key("Left");
    // The title says "seeking" as soon as the window takes the key.
    while (x.Title().find("seeking") == std::string::npos &&
           MonotonicMicros() < pressed + 1'000'000)
      SleepMicros(200);
    *back = Seconds(pressed, Arrived(x));
  }
  Stop(pid);
  return true;
}

// The CPU of the window and the processes below it (the zygote and the
// played shell) over seconds of playing, from the moment it has arrived.
bool PlayingCpu(const WindowBenchSetup& setup, XSession& x, const fs::path& folder,
                const char* script, int seconds, double& percent, double& window_percent,
                std::string& error) {
  x.Park();
  const pid_t pid = Play(setup.rovos, x.display(), folder, script, "0");
  if (!x.FindWindow("R.O.V. OS", kLimitMs) || Arrived(x) == 0) {
    Stop(pid);
    error = "rovos --play showed no picture";
    return false;
  }
  SleepMicros(1'000'000);
  const uint64_t t0 = MonotonicMicros(), cpu0 = TreeCpuMicros(pid), own0 = CpuMicros(pid);
  SleepMicros(uint64_t(seconds) * 1'000'000);
  const uint64_t t1 = MonotonicMicros(), cpu1 = TreeCpuMicros(pid), own1 = CpuMicros(pid);
  percent = 100.0 * double(cpu1 - cpu0) / double(t1 - t0);
  window_percent = 100.0 * double(own1 - own0) / double(t1 - t0);
  Stop(pid);
  return true;
}

}  // namespace

bool RunPlayedWindowBench(const WindowBenchSetup& setup, Samples& samples, std::string& error) {
  XSession x;
  if (!x.Start(error)) return false;
  const fs::path folder =
      fs::temp_directory_path() / ("rovos-bench-play-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::copy_file(setup.font, folder / "LITT.CHR", fs::copy_options::overwrite_existing);
  WriteMotion(folder / "ten.txt", kTenMinutesOfMoves);
  WriteMotion(folder / "hour.txt", kHourOfMoves);
  // A played idle stretch: ten minutes of a pointer that stays.
  std::ofstream(folder / "idle.txt", std::ios::binary) << "move 300 300\nwait 600000\n";
  bool ok = true;
  for (int run = 0; run < setup.repetitions && ok; ++run) {
    double open = NAN, back = NAN, cpu = NAN, window = NAN;
    // The last second of each, and back 5 s from there; the hour's middle.
    ok = SeekIn(setup, x, folder, "ten.txt", "9:59", open, &back, error);
    samples["play_ten_open"].push_back(open);
    samples["play_ten_back"].push_back(back);
    ok = ok && SeekIn(setup, x, folder, "hour.txt", "59:59", open, &back, error);
    samples["play_hour_open"].push_back(open);
    samples["play_hour_back"].push_back(back);
    ok = ok && SeekIn(setup, x, folder, "hour.txt", "30:00", open, nullptr, error);
    samples["play_hour_middle"].push_back(open);
    ok = ok && PlayingCpu(setup, x, folder, "idle.txt", setup.idle_seconds, cpu, window, error);
    samples["play_idle_cpu"].push_back(cpu);
    ok = ok && PlayingCpu(setup, x, folder, "ten.txt", kMotionSeconds, cpu, window, error);
    samples["play_motion_cpu"].push_back(cpu);
    samples["play_motion_window_cpu"].push_back(window);
  }
  fs::remove_all(folder);
  return ok;
}
