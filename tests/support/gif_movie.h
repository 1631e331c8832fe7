// A GIF read back through giflib as a viewer plays it: each frame's delay and
// the whole picture shown once that frame is drawn.
#pragma once

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct GifMovie {
  int width = 0, height = 0;
  std::vector<int> delays;                     // hundredths of a second
  std::vector<std::vector<uint8_t>> pictures;  // colour indices, one per frame
  std::string error;                           // empty when read
};

// Reads what giflib opened, and closes it.
inline GifMovie ReadOpenedGifMovie(GifFileType* gif, int code) {
  GifMovie movie;
  if (gif == nullptr) {
    movie.error = GifErrorString(code);
    return movie;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    movie.error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &code);
    return movie;
  }
  movie.width = gif->SWidth;
  movie.height = gif->SHeight;
  std::vector<uint8_t> canvas(std::size_t(movie.width) * movie.height, 0);
  for (int f = 0; f < gif->ImageCount; ++f) {
    const SavedImage& image = gif->SavedImages[f];
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x)
        canvas[(d.Top + y) * movie.width + d.Left + x] = image.RasterBits[y * d.Width + x];
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, f, &control);
    movie.delays.push_back(control.DelayTime);
    movie.pictures.push_back(canvas);
  }
  DGifCloseFile(gif, &code);
  return movie;
}

inline GifMovie ReadGifMovie(const std::string& path) {
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
  return ReadOpenedGifMovie(gif, code);
}

// The same from bytes in memory.
inline GifMovie ReadGifMovie(const std::vector<uint8_t>& bytes) {
  struct Reading {
    const std::vector<uint8_t>* bytes;
    std::size_t at;
  } reading{&bytes, 0};
  const InputFunc read = [](GifFileType* gif, GifByteType* into, int size) {
    auto& r = *static_cast<Reading*>(gif->UserData);
    const std::size_t n = std::min(std::size_t(size), r.bytes->size() - r.at);
    std::memcpy(into, r.bytes->data() + r.at, n);
    r.at += n;
    return int(n);
  };
  int code = 0;
  GifFileType* gif = DGifOpen(&reading, read, &code);
  return ReadOpenedGifMovie(gif, code);
}
