// GifWriter on Windows, where there is no giflib: our own encoder's movie,
// enlarged as asked and written out when it is finished.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files/host_file.h"
#include "platform/picture_files/gif_encoder.h"
#include "platform/picture_files/gif_writer.h"

namespace {

struct Movie {
  std::FILE* file = nullptr;
  GifEncoder encoder;
  std::vector<uint8_t> enlarged;
};

// One movie at a time in this process, as the window and the tool make them.
Movie movie;

}  // namespace

GifWriter::~GifWriter() {
  if (file_ != nullptr && movie.file != nullptr) std::fclose(movie.file);
  if (file_ != nullptr) movie = Movie{};
}

bool GifWriter::Fail(const char* what, int code) {
  if (!failed_) error_ = std::string(what) + ": " + std::strerror(code);
  failed_ = true;
  return false;
}

bool GifWriter::Open(const std::string& path, int width, int height, int scale) {
  width_ = width;
  height_ = height;
  scale_ = std::max(scale, 1);
  movie = Movie{};
  movie.file = OpenHostFile(path.c_str(), "wb");
  if (movie.file == nullptr) return Fail("cannot create the file", errno);
  // The writer stands for the movie: any pointer that is not null.
  file_ = reinterpret_cast<GifFileType*>(&movie);
  movie.encoder.Begin(width_ * scale_, height_ * scale_);
  return true;
}

bool GifWriter::AddFrame(const uint8_t* indices, int hundredths) {
  if (file_ == nullptr || failed_) return false;
  const uint8_t* frame = indices;
  if (scale_ > 1) {
    movie.enlarged.resize(std::size_t(width_) * height_ * scale_ * scale_);
    uint8_t* out = movie.enlarged.data();
    for (int y = 0; y < height_ * scale_; ++y)
      for (int x = 0; x < width_ * scale_; ++x)
        *out++ = indices[(y / scale_) * width_ + x / scale_];
    frame = movie.enlarged.data();
  }
  movie.encoder.AddFrame(frame, hundredths);
  ++frames_;
  return true;
}

bool GifWriter::Close() {
  if (file_ == nullptr) return false;
  file_ = nullptr;
  movie.encoder.Finish();
  const std::vector<uint8_t>& bytes = movie.encoder.bytes();
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), movie.file) == bytes.size();
  const int error = errno;
  const bool closed = std::fclose(movie.file) == 0;
  movie = Movie{};
  if (!written || !closed) Fail("cannot write the file", error);
  return !failed_;
}
