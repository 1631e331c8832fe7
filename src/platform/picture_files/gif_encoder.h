// Animated 16-colour GIFs of the picture, made in memory by our own LZW
// coder: for the browser page, which has no giflib. The same file as
// GifWriter makes: one palette, only what changed stored of each frame.
#pragma once

#include <cstdint>
#include <vector>

class GifEncoder {
 public:
  // A movie of width x height colour indices that loops for ever. The
  // buffers are made here; later they grow only as the file grows.
  void Begin(int width, int height);
  // Adds a frame shown for that many hundredths of a second. Only the box
  // that differs from the frame before is stored.
  void AddFrame(const uint8_t* indices, int hundredths);
  // Ends the file: bytes() holds it whole.
  void Finish();

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  int frames() const { return frames_; }

 private:
  void Byte(uint8_t value) { bytes_.push_back(value); }
  void Word(int value);
  void Compress(const uint8_t* indices, int left, int top, int width, int height);
  void Code(int code);
  void ResetCodes();
  void FlushBits();

  int width_ = 0, height_ = 0;
  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> shown_;  // the frame before, as the viewer shows it
  bool has_shown_ = false;
  int frames_ = 0;

  // The LZW coder: for each code and colour, the code of the longer string.
  std::vector<uint16_t> follows_;
  int next_code_ = 0, code_bits_ = 0;
  uint32_t bits_ = 0;
  int bit_count_ = 0;
  std::size_t block_start_ = 0;  // where the current data sub-block's length goes
};
