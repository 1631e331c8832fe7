#include "process_stats.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

uint64_t CpuMicros(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  // The command name may hold blanks; the fields after it are counted from its ')'.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  uint64_t utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return (utime + stime) * 1'000'000 / uint64_t(sysconf(_SC_CLK_TCK));
}

namespace {

// A number field of /proc/PID/status, such as "VmHWM:"; 0 when missing.
long StatusField(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
  return 0;
}

}  // namespace

long PeakResidentKiB(pid_t pid) {
  return StatusField(pid, "VmHWM:");
}

int ThreadCount(pid_t pid) {
  return int(StatusField(pid, "Threads:"));
}

std::vector<pid_t> Descendants(pid_t pid) {
  std::vector<pid_t> found{pid};
  // Children, read from each task's list, until no new ones come.
  for (std::size_t i = 0; i < found.size(); ++i) {
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(found[i]) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
      std::ifstream in(task.path() / "children");
      for (pid_t child = 0; in >> child;) found.push_back(child);
    }
  }
  found.erase(found.begin());
  return found;
}

uint64_t TreeCpuMicros(pid_t pid) {
  uint64_t sum = CpuMicros(pid);
  for (const pid_t below : Descendants(pid)) sum += CpuMicros(below);
  return sum;
}
