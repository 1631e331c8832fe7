/*
 * Follows a growing text trace by polling. Each query first calls Update, which reads on from the
 * last offset and sorts complete lines into frames, delays and waits; the waiting queries repeat
 * that until they succeed or a deadline passes. Trace times are compared with MonotonicMicros, so
 * both must come from the same clock.
 */
#include "trace_log.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "x_session.h"

void TraceLog::Update() {
  std::FILE* f = std::fopen(path_.c_str(), "r");
  // Until the file exists this changes nothing, so polling may begin before the program has opened
  // its trace.
  if (f == nullptr) return;
  std::fseek(f, offset_, SEEK_SET);
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
    offset_ += long(n);
    partial_.append(buffer, n);
  }
  std::fclose(f);
  size_t start = 0, end;
  while ((end = partial_.find('\n', start)) != std::string::npos) {
    std::istringstream line(partial_.substr(start, end - start));
    char kind = 0;
    TraceSpan span{};
    int a = 0, b = 0;
    // For "F 100 250 3 4" the frame runs from 100 to 250 and shows the pointer at (3, 4).
    if (line >> kind >> span.from >> span.to >> a >> b) {
      span.ms = a;
      span.x = a;
      span.y = b;
      if (kind == 'F') frames.push_back(span);
      if (kind == 'D') delays.push_back(span);
      if (kind == 'W') waits.push_back(span);
    }
    start = end + 1;
  }
  // An unfinished last line stays here until a later read brings its newline.
  partial_.erase(0, start);
}

std::optional<TraceSpan> TraceLog::FrameAfter(uint64_t t, int timeout_ms) {
  const uint64_t until = MonotonicMicros() + uint64_t(timeout_ms) * 1000;
  for (;;) {
    Update();
    for (const TraceSpan& f : frames)
      if (f.from >= t) return f;
    // Checked after the search, so even a timeout of 0 gets one look.
    if (MonotonicMicros() >= until) return std::nullopt;
    SleepMicros(1000);
  }
}

std::optional<TraceSpan> TraceLog::FrameShowing(uint64_t t, int x, int y, int timeout_ms) {
  const uint64_t until = MonotonicMicros() + uint64_t(timeout_ms) * 1000;
  for (;;) {
    Update();
    for (const TraceSpan& f : frames)
      if (f.from >= t && f.x == x && f.y == y) return f;
    if (MonotonicMicros() >= until) return std::nullopt;
    SleepMicros(1000);
  }
}

bool TraceLog::AwaitQuiet(int quiet_ms, int timeout_ms) {
  const uint64_t until = MonotonicMicros() + uint64_t(timeout_ms) * 1000;
  for (;;) {
    Update();
    // Stays 0 while nothing is recorded, which counts as quiet long ago.
    uint64_t last = 0;
    if (!frames.empty()) last = std::max(last, frames.back().to);
    if (!delays.empty()) last = std::max(last, delays.back().to);
    const uint64_t now = MonotonicMicros();
    if (now >= last + uint64_t(quiet_ms) * 1000) return true;
    if (now >= until) return false;
    SleepMicros(10'000);
  }
}

std::vector<TraceSpan> TraceLog::DelaysSince(uint64_t t) {
  Update();
  std::vector<TraceSpan> since;
  for (const TraceSpan& d : delays)
    if (d.from >= t) since.push_back(d);
  return since;
}

int TraceLog::FramesBetween(uint64_t from, uint64_t to) {
  Update();
  int n = 0;
  // The end is exclusive, so adjoining intervals never count a frame twice.
  for (const TraceSpan& f : frames)
    if (f.from >= from && f.from < to) ++n;
  return n;
}
