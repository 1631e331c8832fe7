// rovos --play's processes and messages on Linux. Before the window opens,
// a first child (the zygote) is forked, which holds no display; each shell
// is a fresh fork of it. The picture is memory shared by all three, and
// the messages go over sockets of fixed-size packets.
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/files/write_all.h"
#include "programs/rovos/player.h"
#include "programs/rovos/player_link.h"

namespace {

// The window to the zygote: a fresh shell for this start; or the shell is
// live now, so it is never killed but left to end of itself.
struct ToZygote {
  enum class Kind : uint8_t { kStart, kLive } kind = Kind::kStart;
  uint32_t generation = 0;
  PlaySettings settings;
};

// The picture the shell shows and the window reads, shared by every process.
uint8_t* shared_picture = nullptr;
// The window's ends of the sockets, and the shell's end of the second.
int zygote_control = -1, window_play = -1, shell_play = -1;
pid_t zygote = -1;

// The zygote: a fresh shell at each start, the last one ended first.
[[noreturn]] void RunZygote(int control_fd, const ShellStart& start, const ConfigText& config) {
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGTERM, SIG_IGN);
  pid_t child = -1;
  bool live = false;
  for (;;) {
    ToZygote message;
    const ssize_t got = recv(control_fd, &message, sizeof message, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got == sizeof message && message.kind == ToZygote::Kind::kLive) {
      live = true;
      continue;
    }
    // Ended, or gone: a live shell ends of itself, as the window has gone.
    if (child > 0 && !live) kill(child, SIGKILL);
    if (child > 0) waitpid(child, nullptr, 0);
    child = -1;
    // The played disk goes with the window, however the window ended.
    if (got != sizeof message) {
      LeaveScratchFolder();
      _exit(0);
    }
    PutConfigInPlace(config);
    child = fork();
    if (child == 0) {
      close(control_fd);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      RunShell(start, message.generation, message.settings);
    }
  }
}

void TellZygote(const ToZygote& message) {
  (void)send(zygote_control, &message, sizeof message, MSG_NOSIGNAL);
}

}  // namespace

bool OpenShells(const ShellStart& start, const ConfigText& config) {
  void* shared = mmap(nullptr, std::size_t(kScreenWidth) * kScreenHeight, PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  int control[2], play[2];
  if (shared == MAP_FAILED || socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, control) != 0 ||
      socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, play) != 0) {
    std::fprintf(stderr, "rovos: cannot start the player: %s\n", std::strerror(errno));
    return false;
  }
  shared_picture = static_cast<uint8_t*>(shared);
  std::fflush(nullptr);
  shell_play = play[1];
  zygote = fork();
  if (zygote < 0) {
    std::fprintf(stderr, "rovos: cannot start the player: %s\n", std::strerror(errno));
    return false;
  }
  if (zygote == 0) {
    close(control[0]);
    close(play[0]);
    RunZygote(control[1], start, config);
  }
  close(control[1]);
  close(play[1]);
  zygote_control = control[0];
  window_play = play[0];
  return true;
}

void StartShell(uint32_t generation, const PlaySettings& settings) {
  ToZygote message;
  message.generation = generation;
  message.settings = settings;
  TellZygote(message);
}

void ShellGoesLive() {
  ToZygote message;
  message.kind = ToZygote::Kind::kLive;
  TellZygote(message);
}

void TellShell(const ToShell& message) {
  (void)send(window_play, &message, sizeof message, MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool HearShell(FromShell& message) {
  return recv(window_play, &message, sizeof message, MSG_DONTWAIT) == sizeof message;
}

const uint8_t* ShownPicture() {
  return shared_picture;
}

// The zygote, told by its socket, ends the shell if it is not live and
// removes the played disk; the window waits for that.
void CloseShells(std::optional<int>) {
  close(zygote_control);
  close(window_play);
  if (zygote > 0) waitpid(zygote, nullptr, 0);
  zygote = -1;
}

uint8_t* ShellPicture() {
  return shared_picture;
}

Heard HearWindow(uint64_t until, ToShell& message) {
  for (;;) {
    const uint64_t now = MonotonicMicros();
    timespec timeout{};
    if (until > now && until != UINT64_MAX) {
      const uint64_t left = until - now;
      timeout = {time_t(left / 1'000'000), long(left % 1'000'000) * 1000};
    }
    pollfd look{shell_play, POLLIN, 0};
    const int ready = ppoll(&look, 1, until == UINT64_MAX ? nullptr : &timeout, nullptr);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return Heard::kNothing;
    const ssize_t got = recv(shell_play, &message, sizeof message, 0);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) return Heard::kWindowGone;
    if (got == sizeof message) return Heard::kMessage;
    if (until <= now) return Heard::kNothing;
  }
}

bool TellWindow(const FromShell& message) {
  while (send(shell_play, &message, sizeof message, MSG_NOSIGNAL) < 0)
    if (errno != EINTR) return false;
  return true;
}

void WriteShellText(std::string_view text) {
  (void)WriteAll(STDOUT_FILENO, text);
}

// The zygote removes the played disk, however the window ended.
void LeaveWithTheWindow() {}

// Each shell is a fork here: no start of the program is one.
void RunPlayedShellIfAsked(int, char**) {}
