/*
 * Forks a child that runs the shell on a scripted host and turns what it leaves behind into a
 * result the test can inspect. The two processes share no memory after the fork, so the child's
 * hooks write pictures, console text, probe answers and failures as files, which the parent reads
 * once the child has ended. The run's folder must be filled and handed over before the fork, and
 * the child gives up root before it starts the shell.
 */
#include "shell_harness.h"

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "hosts/scripted/scripted_host.h"
#include "platform/graphics/display.h"
#include "platform/seam/host.h"
#include "platform/seam/program_end.h"
#include "script/recorder.h"
#include "script/script.h"
#include "shell/startup.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// A shell that never settles would never end; the child is stopped then.
constexpr unsigned kChildSeconds = 60;
constexpr std::size_t kPictureBytes = kScreenWidth * kScreenHeight;
constexpr char kResults[] = ".results";

std::vector<std::string>& Folders() {
  static std::vector<std::string> folders;
  return folders;
}

// Runs when the test program exits. The child's hooks leave through _exit, which skips such
// handlers, so its copy of the list does not delete folders the parent still reads.
void RemoveFolders() {
  std::error_code ignored;
  for (const std::string& folder : Folders()) fs::remove_all(folder, ignored);
}

// The static's initialiser runs on the first call only, so the handler is registered once however
// many folders follow.
std::string MakeFolder() {
  // The list is made before the handler is registered, so it outlives it.
  static bool registered = (Folders(), std::atexit(RemoveFolders), true);
  (void)registered;
  std::string pattern = (fs::temp_directory_path() / "rovos-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  Folders().push_back(pattern);
  return pattern;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The stream is opened and closed within the call, so the bytes have reached the system before a
// later _exit, which flushes nothing.
void Append(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// Names a file after a shot or probe name without letting it leave the folder.
std::string Safe(std::string_view name) {
  std::string safe(name);
  for (char& c : safe)
    if (c == '/' || c == '\0') c = '_';
  return safe;
}

// The scripted host made as inexact as a window's: its sleeps last longer
// than asked, and it presents a refresh apart.
class InexactHost final : public Host {
 public:
  InexactHost(Host& exact, const ShellSetup& setup)
      : exact_(exact),
        oversleep_micros_(setup.oversleep_micros),
        frame_interval_micros_(setup.frame_interval_micros) {}

  bool OpenDisplay() override { return exact_.OpenDisplay(); }
  void CloseDisplay() override { exact_.CloseDisplay(); }
  void PumpInput() override { exact_.PumpInput(); }
  void WarpPointer(int x, int y) override { exact_.WarpPointer(x, y); }
  void Present(const uint8_t* picture, std::span<const ChangedRect> changed,
               const PointerImage& pointer) override {
    exact_.Present(picture, changed, pointer);
  }
  uint64_t FrameIntervalMicros() override { return frame_interval_micros_; }
  uint64_t NowMicros() override { return exact_.NowMicros(); }
  HostClock LocalClock() override { return exact_.LocalClock(); }
  // Only the deadline moves while NowMicros stays exact: with an oversleep of 300, a sleep until
  // 1000 ends at 1300, and the shell can see that it is late.
  void SleepUntil(uint64_t micros) override { exact_.SleepUntil(micros + oversleep_micros_); }
  void WaitForInput(uint64_t micros) override { exact_.WaitForInput(micros); }
  bool ConsoleWrite(std::string_view text) override { return exact_.ConsoleWrite(text); }
  [[noreturn]] void Exit(int code) override {
    exact_.Exit(code);
    std::abort();
  }

 private:
  Host& exact_;
  uint64_t oversleep_micros_, frame_interval_micros_;
};

// The order matters: once the user id is no longer root, the process may not change its groups.
// Setting the real, effective and saved ids together leaves no way back to root.
bool BecomeNobody() {
  return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
         setresuid(kNobody, kNobody, kNobody) == 0;
}

// When the tests do not run as root the flag changes nothing, since the shell then already meets a
// user's permissions.
bool AsNobody(const ShellSetup& setup) {
  return setup.unprivileged && geteuid() == 0;
}

[[noreturn]] void RunChild(const ShellSetup& setup, const std::vector<ScriptEvent>& events,
                           const std::string& folder) {
  // Results go to the run's folder whatever the shell's own folder is.
  const fs::path results = fs::path(folder) / kResults;
  if (AsNobody(setup) && !BecomeNobody()) {
    Append(results / "failures", "could not become the user nobody\n");
    _exit(126);
  }
  const fs::path start =
      setup.start_in.empty() ? fs::path(folder) : fs::path(folder) / setup.start_in;
  // Leaving here writes no end file, so the parent reports the raw wait status: exit code 127
  // shows as 32512, which is 127 * 256.
  if (chdir(start.c_str()) != 0) _exit(127);
  // SIGALRM is not caught here, so its default action kills the child and the parent reports a
  // death by signal.
  alarm(kChildSeconds);
  ScriptedHostHooks hooks;
  int presents = 0;
  Picture presented(kPictureBytes, 0);
  // The picture is copied, so that a later shot can save what was last presented rather than what
  // the buffer holds by then.
  hooks.present = [&](const uint8_t* picture, uint64_t) {
    ++presents;
    presented.assign(picture, picture + kPictureBytes);
  };
  hooks.console = [&](std::string_view text) { Append(results / "console", text); };
  hooks.shot = [&](std::string_view name, const uint8_t* picture, const uint8_t* screen) {
    WriteFile(results / ("shot-" + Safe(name)),
              std::string(reinterpret_cast<const char*>(picture), kPictureBytes));
    WriteFile(results / ("screen-" + Safe(name)),
              std::string(reinterpret_cast<const char*>(screen), kPictureBytes));
    // One line goes into each of these two files per shot, in the same order; RunShell reads them
    // in step to pair a name with its count.
    Append(results / "shots", std::string(name) + "\n");
    Append(results / "shot-presents", std::to_string(presents) + "\n");
    WriteFile(results / ("presented-" + Safe(name)),
              std::string(reinterpret_cast<const char*>(presented.data()), kPictureBytes));
    RecordShot(std::string(name).c_str());
  };
  hooks.failure = [&](int line, const std::string& message) {
    Append(results / "failures", "script line " + std::to_string(line) + ": " + message + "\n");
  };
  hooks.probe = [&](std::string_view name) {
    if (name.empty()) return;
    auto probe = setup.probes.find(std::string(name));
    // An unknown name is noted as a failure and the script goes on.
    if (probe == setup.probes.end()) {
      Append(results / "failures", "no probe named " + std::string(name) + "\n");
      return;
    }
    // One record a call: the name, a tab, the text with its line ends and
    // backslashes escaped, since a state's bytes may hold either.
    std::string text = probe->second();
    std::string escaped;
    for (char c : text)
      escaped += c == '\n'   ? std::string("\\n")
                 : c == '\\' ? std::string("\\\\")
                             : std::string(1, c);
    Append(results / "probes", std::string(name) + "\t" + escaped + "\n");
  };
  // The shell's own ends have finished the recording (Halt) before the host ends.
  hooks.exit = [&](int code) {
    WriteFile(results / "end", "exit " + std::to_string(code));
    _exit(code);
  };
  hooks.unsettled = [&](int line) {
    Append(results / "failures", "script line " + std::to_string(line) +
                                     ": the shell did not settle; looked at as it was\n");
  };
  hooks.script_ended = [&] {
    // The script ran out while the shell was still running, so the program is finished here before
    // the process goes.
    FinishProgram(std::nullopt);
    WriteFile(results / "end", "ended");
    _exit(0);
  };
  // The hooks refer to locals of this function, which stay alive because ShellMain runs inside its
  // frame.
  ScriptedHost host(events, hooks);
  host.display_available = setup.display;
  InexactHost inexact(host, setup);
  UseHost(inexact);
  if (!setup.record.empty() && !StartRecording(setup.record.c_str()))
    Append(results / "failures", "cannot record to " + setup.record + "\n");
  ShellMain();
}

}  // namespace

// A name that was never shot throws std::out_of_range, as it does for Screen.
const Picture& ShellRun::Shot(const std::string& name) const {
  return shots.at(name);
}
const Picture& ShellRun::Screen(const std::string& name) const {
  return screens.at(name);
}

// Reads the file at the time of the call, so it also sees what the test changed after the run.
std::optional<std::string> ShellRun::File(const std::string& name) const {
  return ReadFileIfThere(fs::path(folder) / name);
}

ShellRun RunShell(const ShellSetup& setup) {
  Script script;
  ScriptError bad;
  // A script that does not parse throws before any folder or process is made.
  if (!ParseScript(setup.script, script, bad))
    throw std::invalid_argument("script line " + std::to_string(bad.line) + ": expected " +
                                bad.expected);
  // A last look at the script's end, as rovos-replay takes: a trailing wait passes too.
  std::vector<ScriptEvent> events = std::move(script.events);
  events.push_back({script.end_micros, 0, CallProbe{}});

  ShellRun run;
  run.folder = MakeFolder();
  const fs::path folder = run.folder;
  // Made before the handover below, so that a child running as nobody can write its results.
  fs::create_directory(folder / kResults);
  if (setup.config) WriteFile(folder / setup.config_name, *setup.config);
  if (setup.small_font) fs::copy_file(ROVOS_LITT_CHR, folder / "LITT.CHR");
  if (AsNobody(setup)) {
    // The iterator yields what is inside the folder but not the folder itself, hence the separate
    // chown after it. lchown changes a link rather than the file it points to.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (lchown(entry.path().c_str(), kNobody, kNobody) != 0)
        throw std::runtime_error("could not hand " + entry.path().string() + " to nobody");
    if (chown(folder.c_str(), kNobody, kNobody) != 0)
      throw std::runtime_error("could not hand the folder to nobody");
  }
  // Comes after the handover, so the ownership and rights it sets are the ones the shell meets.
  if (setup.prepare) setup.prepare(run.folder);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) RunChild(setup, events, run.folder);
  int status = 0;
  // A signal to the test process can interrupt the wait; only then is it tried again.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }

  const fs::path results = folder / kResults;
  run.console = ReadFile(results / "console");
  const std::string end = ReadFile(results / "end");
  // The child's own word comes before its wait status: "exit 3" gives exit code 3, and "ended"
  // leaves the code empty. Without either, the status tells a signal from a silent exit.
  if (end == "ended") {
    run.script_ended = true;
  } else if (end.rfind("exit ", 0) == 0) {
    run.exit_code = std::stoi(end.substr(5));
  } else if (WIFSIGNALED(status)) {
    run.failures.push_back("the shell died of signal " + std::to_string(WTERMSIG(status)));
  } else {
    run.failures.push_back("the shell ended without a word, status " + std::to_string(status));
  }
  std::istringstream failures(ReadFile(results / "failures"));
  for (std::string line; std::getline(failures, line);) run.failures.push_back(line);
  std::istringstream shots(ReadFile(results / "shots"));
  std::istringstream shot_presents(ReadFile(results / "shot-presents"));
  for (std::string name; std::getline(shots, name);) {
    // When a name is shot twice, the later count and pictures replace the earlier ones.
    shot_presents >> run.presents_before[name];
    const std::string pic = ReadFile(results / ("shot-" + Safe(name)));
    const std::string scr = ReadFile(results / ("screen-" + Safe(name)));
    run.shots[name] = Picture(pic.begin(), pic.end());
    run.screens[name] = Picture(scr.begin(), scr.end());
    const std::string presented = ReadFile(results / ("presented-" + Safe(name)));
    run.presented[name] = Picture(presented.begin(), presented.end());
  }
  std::istringstream probes(ReadFile(results / "probes"));
  for (std::string line; std::getline(probes, line);) {
    const std::size_t tab = line.find('\t');
    std::string text;
    // Undoes the escaping of the probe hook. Taking both characters of a pair at once matters: two
    // backslashes and an n give one backslash and the letter n, not a line end.
    for (std::size_t i = tab + 1; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        text += line[i + 1] == 'n' ? '\n' : line[i + 1];
        ++i;
      } else {
        text += line[i];
      }
    }
    // Answers gather under their name in the order the probe ran.
    run.probes[line.substr(0, tab)].push_back(text);
  }
  // A folder a test took the rights away from may keep it; it goes at the end.
  std::error_code ignored;
  // By now everything is in memory, and the folder is left with the shell's own files for File to
  // read.
  fs::remove_all(results, ignored);
  return run;
}

// Tries the change in a child of its own, because a process that has become nobody could not turn
// back into root for the remaining tests. A failed fork counts as not possible.
bool UnprivilegedShellPossible() {
  if (geteuid() != 0) return true;
  const pid_t child = fork();
  if (child < 0) return false;
  // _exit keeps the child from running the parent's exit handlers or writing out its buffered
  // output a second time.
  if (child == 0) _exit(BecomeNobody() && geteuid() == kNobody ? 0 : 1);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
