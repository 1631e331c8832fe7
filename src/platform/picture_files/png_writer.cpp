/*
 * Writes the picture through libpng one row at a time, enlarging it by repeating pixels and rows,
 * so a single output row is buffered.
 */
#include "png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/display.h"

bool WriteIndexedPng(const std::string& path, const uint8_t* indices, int width, int height,
                     int scale) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, so a failure in the calls below also
  // ends in this branch and returns false.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  const int out_width = width * scale, out_height = height * scale;
  png_set_IHDR(png, info, out_width, out_height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colors[16];
  for (int i = 0; i < 16; ++i)
    colors[i] = {static_cast<png_byte>(Palette[i] >> 16), static_cast<png_byte>(Palette[i] >> 8),
                 static_cast<png_byte>(Palette[i])};
  png_set_PLTE(png, info, colors, 16);
  png_write_info(png, info);
  // Rows are passed with one index a byte; libpng packs two into each byte of the 4-bit image.
  png_set_packing(png);
  std::vector<png_byte> row(out_width);
  for (int y = 0; y < out_height; ++y) {
    // At scale 3, output rows 0 to 2 repeat source row 0.
    const uint8_t* source = indices + (y / scale) * width;
    for (int x = 0; x < out_width; ++x) row[x] = source[x / scale] & 0x0F;
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may be written only now, so closing can still fail.
  return std::fclose(file) == 0;
}
