/*
 * Fills a scratch folder, named after the process id, with a config, the font and a huge script,
 * then runs the replay there in a forked child. The parent waits for the child, takes its peak
 * memory from the kernel's accounting and removes the folder whether or not the run succeeded.
 */
#include "replay_memory.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The largest script rovos-replay reads.
constexpr std::size_t kScriptBytes = std::size_t{1} << 30;
// Moves cost no time; a click every so many lines keeps the run to seconds.
constexpr int kMovesPerClick = 10000;

// Repeats whole blocks while they fit, then pads with newlines, so the file is exactly
// kScriptBytes long and no line is cut.
void WriteScript(const fs::path& path) {
  std::string block;
  for (int i = 0; i < kMovesPerClick; ++i)
    block += "move " + std::to_string(i % 640) + " " + std::to_string(i % 480) + "\n";
  block += "click 2 2\n";
  std::ofstream out(path, std::ios::binary);
  std::size_t written = 0;
  for (; written + block.size() <= kScriptBytes; written += block.size()) out << block;
  out << std::string(kScriptBytes - written, '\n');
}

}  // namespace

long ReplayPeakKiB(const std::string& replay, const std::string& font, std::string& error) {
  const fs::path folder =
      fs::temp_directory_path() / ("rovos-bench-replay-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "config.cfg", std::ios::binary) << "3\r\n";
  fs::copy_file(font, folder / "LITT.CHR", fs::copy_options::overwrite_existing);
  WriteScript(folder / "s.txt");
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (chdir(folder.c_str()) != 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(126);
    execl(replay.c_str(), replay.c_str(), "s.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage = {};
  // wait4 reports the usage of this one child, so other children cannot disturb the figure.
  const bool ran = child > 0 && wait4(child, &status, 0, &usage) == child;
  fs::remove_all(folder);
  // The message carries the raw wait status: an exit code of 127, when execl failed, shows as
  // 32512.
  if (!ran || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = "rovos-replay over 1 GiB ended with status " + std::to_string(status);
    return -1;
  }
  return usage.ru_maxrss;
}
