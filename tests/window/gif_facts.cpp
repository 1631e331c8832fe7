// For the window's movie test: what a GIF holds, read back through giflib.
//
//   gif_facts MOVIE.gif LAST.png
//
// Prints the number of frames on one line and their delays in hundredths on
// the next, and saves the picture shown after the last frame as LAST.png.
#include <cstdio>

#include "gif_movie.h"
#include "picture_files/png_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gif_facts MOVIE.gif LAST.png\n");
    return 2;
  }
  const GifMovie movie = ReadGifMovie(argv[1]);
  if (!movie.error.empty() || movie.pictures.empty()) {
    std::fprintf(stderr, "gif_facts: cannot read %s: %s\n", argv[1],
                 movie.error.empty() ? "no frames" : movie.error.c_str());
    return 1;
  }
  std::printf("%zu\n", movie.delays.size());
  for (std::size_t i = 0; i < movie.delays.size(); ++i)
    std::printf("%s%d", i == 0 ? "" : " ", movie.delays[i]);
  std::printf("\n");
  if (!WriteIndexedPng(argv[2], movie.pictures.back().data(), movie.width, movie.height)) {
    std::fprintf(stderr, "gif_facts: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
