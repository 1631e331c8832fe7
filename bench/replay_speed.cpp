/*
 * Times a replay program over an hour-long script of steady pointer motion. One scratch folder,
 * named by process id, receives the config, the font and the script, and each run forks a child
 * that works inside it. A run counts only when the child exits with 0 and leaves its picture
 * behind.
 */
#include "replay_speed.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// An hour of moves, one every 10 ms.
constexpr int kMoves = 360'000;

void WriteScript(const fs::path& path) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 0; i < kMoves; ++i) {
    // Circles around the middle of the desktop, above the taskbar.
    const double angle = i / 50.0;
    // At i = 0 this is 520 240; a full circle takes about 314 moves (2 pi * 50), and y stays
    // within 90 to 390.
    out << "move " << 320 + int(200 * std::cos(angle)) << ' ' << 240 + int(150 * std::sin(angle))
        << "\nwait 10\n";
  }
  out << "shot last.png\n";
}

}  // namespace

std::vector<double> ReplayHourMs(const std::string& replay, const std::string& font, int runs,
                                 std::string& error) {
  const fs::path folder =
      fs::temp_directory_path() / ("rovos-bench-hour-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "config.cfg", std::ios::binary) << "3\r\n";
  fs::copy_file(font, folder / "LITT.CHR", fs::copy_options::overwrite_existing);
  WriteScript(folder / "s.txt");
  std::vector<double> taken;
  for (int run = 0; run < runs; ++run) {
    // A picture left by the run before would otherwise pass for this one's.
    fs::remove(folder / "last.png");
    const auto begun = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      const int null = open("/dev/null", O_WRONLY);
      if (chdir(folder.c_str()) != 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(126);
      execl(replay.c_str(), replay.c_str(), "s.txt", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    const bool ran = child > 0 && waitpid(child, &status, 0) == child;
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - begun;
    if (!ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        !fs::exists(folder / "last.png")) {
      // The raw wait status: an exit code of 127 reads as 32512 (127 * 256).
      error = "rovos-replay over the hour ended with status " + std::to_string(status);
      taken.clear();
      break;
    }
    taken.push_back(ms.count());
  }
  fs::remove_all(folder);
  return taken;
}
