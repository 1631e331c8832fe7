// The program's entry point: the shell in a window of the host.
#include "platform/host.h"
#include "platform/window_host.h"
#include "shell/startup.h"

int main() {
  // Command-line arguments are ignored.
  UseHost(WindowHost());
  ShellMain();
}
