// Turns pictures presented at moments of virtual time into the frames of a
// movie, each lasting whole hundredths of a second, as a GIF counts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class FrameTimeline {
 public:
  using Picture = std::vector<uint8_t>;
  // Receives each finished frame with how long it is shown.
  using Sink = std::function<void(const Picture& picture, int hundredths)>;

  // Browsers slow frames shorter than two hundredths down to a tenth of a
  // second, so no frame is shorter: a picture that lasted less gives way to
  // the one after it.
  static constexpr uint64_t kShortestFrameMicros = 20'000;
  // The longest delay a GIF frame can hold.
  static constexpr int kLongestFrameHundredths = 65535;

  explicit FrameTimeline(Sink sink) : sink_(std::move(sink)) {}

  // The picture is shown from this moment on; moments never go back.
  void Show(const uint8_t* picture, std::size_t size, uint64_t micros);
  // The movie ends at this moment; the last frame lasts until then.
  void End(uint64_t micros);

 private:
  void Settle();

  Sink sink_;
  // The picture shown last and since when; it may still give way.
  Picture pending_;
  uint64_t pending_micros_ = 0;
  bool has_pending_ = false;
  // The settled frame not yet handed on: its length is known only once a
  // different picture follows.
  Picture frame_;
  uint64_t frame_micros_ = 0;
  bool has_frame_ = false;
};
