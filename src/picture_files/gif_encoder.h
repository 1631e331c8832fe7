// Animated 16-colour GIFs of the picture, coded by our own LZW as each frame
// comes and streamed into a byte sink: one palette, only what changed stored
// of each frame, every pixel enlarged a whole number of times as it is coded.
// After every frame the sink holds a whole GIF: it ends with the trailer,
// which the next frame's first byte replaces only once the rest of that
// frame and its own trailer are there, so a program killed at any moment, or
// a disk that fills, leaves a movie of every frame finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture_files/byte_sink.h"

class GifEncoder {
 public:
  // A movie of width x height colour indices, each shown as scale x scale
  // pixels, that loops for ever; its start goes to sink at once. False when
  // the sink refuses it.
  bool Begin(ByteSink& sink, int width, int height, int scale = 1);
  // Adds a frame shown for that many hundredths of a second. Only the box
  // that differs from the frame before is stored. False once the sink has
  // refused anything: the frames before stay a movie.
  bool AddFrame(const uint8_t* indices, int hundredths);

  int frames() const { return frames_; }
  bool failed() const { return failed_; }

 private:
  void Byte(uint8_t value);
  void Word(int value);
  bool Flush();
  void Compress(const uint8_t* indices, int left, int top, int width, int height);
  void Code(int code);
  void ResetCodes();
  void EndData();

  ByteSink* sink_ = nullptr;
  int width_ = 0, height_ = 0, scale_ = 1;
  std::vector<uint8_t> shown_;  // the frame before, as the viewer shows it
  bool has_shown_ = false;
  int frames_ = 0;
  bool failed_ = false;

  // What is coded and not yet in the sink; it goes there a little at a time.
  std::vector<uint8_t> out_;
  std::size_t kept_ = 0;        // bytes in the sink
  std::size_t trailer_at_ = 0;  // where the sink's trailer is

  // The LZW coder: for each code and colour, the code of the longer string.
  std::vector<uint16_t> follows_;
  int next_code_ = 0, code_bits_ = 0;
  uint32_t bits_ = 0;
  int bit_count_ = 0;
  // The data sub-block being filled, before its length is known.
  uint8_t block_[255] = {};
  std::size_t block_size_ = 0;
};
