#include "platform/seam/trace.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/system_file.h"

namespace {

// Opened once when ROVOS_TRACE names a file; -1: off, -2: not looked at yet.
int trace_fd = -2;

// A letter, when it began and ended in NowMicros, and a number (a Delay's
// milliseconds) or two (where a frame shows the pointer).
void Trace(char kind, uint64_t from, uint64_t to, int a, int b = 0) {
  if (trace_fd < 0) return;
  char line[80];
  const int n = std::snprintf(line, sizeof line, "%c %llu %llu %d %d\n", kind,
                              static_cast<unsigned long long>(from),
                              static_cast<unsigned long long>(to), a, b);
  if (write(trace_fd, line, static_cast<size_t>(n)) < 0) trace_fd = -1;
}

}  // namespace

void OpenTrace() {
  if (trace_fd != -2) return;
  const char* path = std::getenv("ROVOS_TRACE");
  trace_fd = path == nullptr ? -1 : OpenSystemDescriptor(path, SystemOpen::kAppend);
}

void TraceFrame(uint64_t from, uint64_t to, const PointerImage& pointer) {
  if (!pointer.visible) return Trace('F', from, to, -1, -1);
  Trace('F', from, to, pointer.x, pointer.y);
}

void TraceDelay(uint64_t from, uint64_t to, uint16_t ms) {
  Trace('D', from, to, ms);
}

void TraceWait(uint64_t from, uint64_t to) {
  Trace('W', from, to, 0);
}
