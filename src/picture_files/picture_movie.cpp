/*
 * Shown pictures go into the timeline, whose settled frames come back through a callback to the
 * encoder, and from there to the sink.
 */
#include "picture_files/picture_movie.h"

#include <vector>

#include "platform/graphics/display.h"

namespace {

constexpr std::size_t kPictureSize = std::size_t(kScreenWidth) * kScreenHeight;
constexpr int kDarkScreenHundredths = 100;

}  // namespace

// The callback keeps this, so the object must stay where it was made.
PictureMovie::PictureMovie()
    : timeline_([this](const FrameTimeline::Picture& frame, int hundredths) {
        encoder_.AddFrame(frame.data(), hundredths);
      }) {}

bool PictureMovie::Begin(ByteSink& sink, int scale) {
  return encoder_.Begin(sink, kScreenWidth, kScreenHeight, scale);
}

void PictureMovie::Show(const uint8_t* picture, uint64_t micros) {
  if (!failed()) timeline_.Show(picture, kPictureSize, micros);
}

bool PictureMovie::End(uint64_t micros) {
  if (failed()) return false;
  timeline_.End(micros);
  // After a refused first frame too, but AddFrame then returns at once.
  if (frames() == 0) {
    const std::vector<uint8_t> dark(kPictureSize, 0);
    encoder_.AddFrame(dark.data(), kDarkScreenHundredths);
  }
  return !failed();
}
