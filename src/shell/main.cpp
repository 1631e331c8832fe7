// The program's entry point: the shell in a window of the host.
#include "hosts/window_host.h"
#include "platform/host.h"
#include "shell/startup.h"

int main() {
  // Command-line arguments are ignored.
  UseHost(WindowHost());
  ShellMain();
}
