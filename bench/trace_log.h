// The program's timing trace (ROVOS_TRACE), read while it is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TraceSpan {
  uint64_t from, to;  // monotonic microseconds
  int ms;             // a Delay's argument
  int x, y;           // where a frame shows the pointer; -1 for nowhere
};

class TraceLog {
 public:
  explicit TraceLog(std::string path) : path_(std::move(path)) {}

  // Takes in what was appended since the last look.
  void Update();

  std::vector<TraceSpan> frames, delays, waits;

  // The first frame begun at or after t, waiting up to timeout_ms for it.
  std::optional<TraceSpan> FrameAfter(uint64_t t, int timeout_ms);
  // Waits until neither a frame nor a Delay has ended for quiet_ms; false
  // when that did not happen within timeout_ms.
  bool AwaitQuiet(int quiet_ms, int timeout_ms);
  // The Delays begun at or after t, in order.
  std::vector<TraceSpan> DelaysSince(uint64_t t);
  int FramesBetween(uint64_t from, uint64_t to);
  // The first frame begun at or after t that shows the pointer at (x, y).
  std::optional<TraceSpan> FrameShowing(uint64_t t, int x, int y, int timeout_ms);

 private:
  std::string path_;
  long offset_ = 0;
  std::string partial_;
};
