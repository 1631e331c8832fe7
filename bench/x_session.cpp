/*
 * Runs a private Xvfb and plays the user in front of it, sending pointer, button and key events
 * through XTEST. Start comes first, since it opens the connection the other methods use.
 * FindWindow then stores the window and where it lies on the screen: MoveTo adds that origin to
 * its coordinates, and Key and Title use the window.
 */
#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

uint64_t MonotonicMicros() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1'000'000 + uint64_t(ts.tv_nsec) / 1000;
}

void SleepMicros(uint64_t micros) {
  const uint64_t until = MonotonicMicros() + micros;
  // An absolute deadline: a sleep broken off by a signal resumes towards the same moment instead
  // of starting its span again.
  timespec ts{time_t(until / 1'000'000), long(until % 1'000'000) * 1000};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
  }
}

XSession::~XSession() {
  // The connection goes before the server, as Xlib by default ends the whole process when it finds
  // its server gone.
  if (dpy_ != nullptr) XCloseDisplay(dpy_);
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

bool XSession::Start(std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = "pipe failed";
    return false;
  }
  server_ = fork();
  if (server_ < 0) {
    error = "fork failed";
    return false;
  }
  if (server_ == 0) {
    close(fds[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDERR_FILENO);
    dup2(quiet, STDOUT_FILENO);
    // The write end stays open across the exec, and Xvfb writes the display number it chose into
    // it.
    const std::string fd = std::to_string(fds[1]);
    // -noreset keeps the pointer where it was put while no client is connected.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With this copy still open, the read below would never see the end of the pipe if Xvfb failed
  // to start.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    error = "Xvfb did not start (is it installed?)";
    return false;
  }
  display_name_ = ":" + number;
  dpy_ = XOpenDisplay(display_name_.c_str());
  if (dpy_ == nullptr) {
    error = "cannot connect to " + display_name_;
    return false;
  }
  int event, base, major, minor;
  if (!XTestQueryExtension(dpy_, &event, &base, &major, &minor)) {
    error = "the X server has no XTEST";
    return false;
  }
  Park();
  return true;
}

namespace {

Window Search(Display* dpy, Window w, const char* title) {
  char* name = nullptr;
  if (XFetchName(dpy, w, &name) && name != nullptr) {
    const bool match = std::strstr(name, title) != nullptr;
    XFree(name);
    XWindowAttributes attrs;
    // A matching window that is not yet viewable is passed over, but its children are still
    // searched.
    if (match && XGetWindowAttributes(dpy, w, &attrs) && attrs.map_state == IsViewable) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) found = Search(dpy, children[i], title);
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

bool XSession::FindWindow(const char* title, int timeout_ms) {
  const uint64_t until = MonotonicMicros() + uint64_t(timeout_ms) * 1000;
  do {
    if (Window w = Search(dpy_, DefaultRootWindow(dpy_), title)) {
      window_ = w;
      Window child;
      // With the window's corner at (100, 50), MoveTo(300, 200) then lands on (400, 250) of the
      // screen.
      XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &origin_x_, &origin_y_, &child);
      return true;
    }
    SleepMicros(20'000);
  } while (MonotonicMicros() < until);
  return false;
}

uint64_t XSession::MoveTo(int x, int y) {
  // Taken before the event goes out, so a latency measured from it includes the delivery.
  const uint64_t t = MonotonicMicros();
  XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), origin_x_ + x, origin_y_ + y, CurrentTime);
  XFlush(dpy_);
  return t;
}

uint64_t XSession::Button(int button, bool down) {
  const uint64_t t = MonotonicMicros();
  XTestFakeButtonEvent(dpy_, unsigned(button), down ? True : False, CurrentTime);
  XFlush(dpy_);
  return t;
}

void XSession::Park() {
  XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), 0, 0, CurrentTime);
  // Waits until the server has handled the move, where a flush would only send it.
  XSync(dpy_, False);
}

std::string XSession::Title() {
  char* name = nullptr;
  std::string title;
  if (window_ != 0 && XFetchName(dpy_, window_, &name) && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

void XSession::Key(const char* keysym) {
  const KeyCode code = XKeysymToKeycode(dpy_, XStringToKeysym(keysym));
  // The server hands fake keys to the window with the focus, so it is set before each press.
  XSetInputFocus(dpy_, window_, RevertToParent, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
  XFlush(dpy_);
}
