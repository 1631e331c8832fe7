// The entry point of the browser page: the shell on the page's canvas.
#include "hosts/web_host.h"
#include "platform/host.h"
#include "shell/startup.h"

int main() {
  UseHost(WebHost());
  ShellMain();
}
