// The entry point of the browser page: the shell on the page's canvas.
#include "hosts/page/web_host.h"
#include "platform/seam/host.h"
#include "shell/startup.h"

int main() {
  UseHost(WebHost());
  ShellMain();
}
