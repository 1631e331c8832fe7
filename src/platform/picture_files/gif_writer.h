// Animated 16-colour GIF files of the picture, through giflib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GifFileType;

class GifWriter {
 public:
  GifWriter() = default;
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;
  ~GifWriter();

  // A movie of width x height colour indices, each pixel enlarged scale
  // times, that loops for ever. False when the file cannot be made.
  bool Open(const std::string& path, int width, int height, int scale = 1);
  // Adds a frame shown for that many hundredths of a second. Only the
  // rectangle that differs from the frame before is stored.
  bool AddFrame(const uint8_t* indices, int hundredths);
  // Finishes the file; false when anything on the way failed.
  bool Close();

  int frames() const { return frames_; }
  // What went wrong, for a person.
  const std::string& error() const { return error_; }

 private:
  bool Fail(const char* what, int code);

  GifFileType* file_ = nullptr;
  int width_ = 0, height_ = 0, scale_ = 1;
  std::vector<uint8_t> shown_;  // the frame before, as the viewer shows it
  bool has_shown_ = false;
  int frames_ = 0;
  bool failed_ = false;
  std::string error_;
};
