#include "hosts/window/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Never hands on to the handler it replaced: SDL's own hands on to whatever
// was set before it, and a chain back to this one would never end.
int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  char text[160] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "rovos: X error: %s (request %d, resource 0x%lx)\n", text,
               int(error->request_code), error->resourceid);
  std::exit(1);
}

}  // namespace

void PassOverWakeupsOfAGoneWindow() {
  XSetErrorHandler(OnXError);
}
