// A movie of the screen as it was shown: the presented pictures turned into
// frames by the timeline and coded into a GIF as each frame is settled. One
// wiring for the window's movie, the page's recording and rovos-replay --gif.
#pragma once

#include <cstdint>

#include "picture_files/byte_sink.h"
#include "picture_files/frame_timeline.h"
#include "picture_files/gif_encoder.h"

// One movie each: made anew for the next.
class PictureMovie {
 public:
  PictureMovie();
  PictureMovie(const PictureMovie&) = delete;
  PictureMovie& operator=(const PictureMovie&) = delete;

  // Starts the movie in sink, each pixel enlarged scale times. False when
  // the sink refuses the file's start.
  bool Begin(ByteSink& sink, int scale = 1);
  // The picture is shown from this moment on; moments never go back.
  void Show(const uint8_t* picture, uint64_t micros);
  // Ends the movie, the last picture lasting until then; a movie that was
  // shown no picture holds the dark screen for a second. False when the
  // movie could not be written to its end.
  bool End(uint64_t micros);

  // The sink refused something: the frames before stay a movie, no more come.
  bool failed() const { return encoder_.failed(); }
  // The frames the sink holds.
  int frames() const { return encoder_.frames(); }

 private:
  GifEncoder encoder_;
  FrameTimeline timeline_;
};
