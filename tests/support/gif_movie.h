// A GIF read back through giflib as a viewer plays it: each frame's delay and
// the whole picture shown once that frame is drawn.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

struct GifMovie {
  int width = 0, height = 0;
  std::vector<int> delays;                     // hundredths of a second
  std::vector<std::vector<uint8_t>> pictures;  // colour indices, one per frame
  std::string error;                           // empty when read
};

inline GifMovie ReadGifMovie(const std::string& path) {
  GifMovie movie;
  int code = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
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
