// The program's entry point: the shell in a window of the host.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "hosts/window_host.h"
#include "platform/host.h"
#include "platform/recorder.h"
#include "shell/startup.h"

namespace {

// A mistake on the command line, before any window opens (EX_USAGE).
constexpr int kUsageError = 64;

}  // namespace

int main(int argc, char** argv) {
  UseHost(WindowHost());
  // Any argument but the window's own is ignored, as the shell always did.
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) != "--record") continue;
    if (i + 1 >= argc) {
      std::fprintf(stderr, "rovos: --record needs a file name\n");
      return kUsageError;
    }
    if (!StartRecording(argv[++i])) {
      std::fprintf(stderr, "rovos: cannot record to %s: %s\n", argv[i], std::strerror(errno));
      return kUsageError;
    }
  }
  ShellMain();
}
