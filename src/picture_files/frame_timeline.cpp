#include "picture_files/frame_timeline.h"

#include <algorithm>
#include <cstring>

namespace {

// Hundredths counted on one grid from the start, so that rounding never
// makes the movie run fast or slow.
int64_t Hundredths(uint64_t micros) {
  return static_cast<int64_t>((micros + 5'000) / 10'000);
}

int Length(uint64_t from, uint64_t to) {
  return static_cast<int>(std::clamp<int64_t>(Hundredths(to) - Hundredths(from), 1,
                                              FrameTimeline::kLongestFrameHundredths));
}

}  // namespace

void FrameTimeline::Show(const uint8_t* picture, std::size_t size, uint64_t micros) {
  const bool same =
      has_pending_ && pending_.size() == size && std::memcmp(pending_.data(), picture, size) == 0;
  if (same) return;
  if (has_pending_ && micros - pending_micros_ >= kShortestFrameMicros) {
    Settle();
    pending_micros_ = micros;
  } else if (!has_pending_) {
    pending_micros_ = micros;
  }
  pending_.assign(picture, picture + size);
  has_pending_ = true;
}

void FrameTimeline::Settle() {
  // A picture equal to the frame before only makes that frame last longer.
  if (has_frame_ && frame_ == pending_) return;
  if (has_frame_) sink_(frame_, Length(frame_micros_, pending_micros_));
  frame_ = pending_;
  frame_micros_ = pending_micros_;
  has_frame_ = true;
}

void FrameTimeline::End(uint64_t micros) {
  if (has_pending_) Settle();
  has_pending_ = false;
  if (!has_frame_) return;
  sink_(frame_, std::max(Length(frame_micros_, micros), 2));
  has_frame_ = false;
}
