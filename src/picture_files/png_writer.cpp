/*
 * Writes PNG files through libpng, holding one row in memory at a time. Both public functions hand
 * WritePng two callbacks, one that writes the header and one that fills a row; WritePng owns the
 * file and libpng's structures and frees them on success and failure alike.
 */
#include "picture_files/png_writer.h"

#include <png.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "platform/files/system_file.h"
#include "platform/graphics/display.h"

namespace {

// Opens the file, lets `describe` set the header, and writes the rows that
// `fill` gives one at a time into a row of row_bytes.
bool WritePng(const std::string& path, int height, size_t row_bytes,
              const std::function<void(png_structp, png_infop)>& describe,
              const std::function<void(int, png_byte*)>& fill) {
  // Made before setjmp, so that an error of libpng jumps over no constructor.
  std::vector<png_byte> row(row_bytes);
  FILE* file = OpenSystemFile(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // An error in a libpng call below jumps back here, where setjmp then returns nonzero, so the
  // cleanup serves those as well as a failed creation. The jump runs no destructors: the callbacks
  // should hold only plain data while they call libpng.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  describe(png, info);
  for (int y = 0; y < height; ++y) {
    fill(y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only now, so a failed close means a failed write.
  return std::fclose(file) == 0;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const uint8_t* indices, int width, int height,
                     int scale) {
  const int out_width = width * scale, out_height = height * scale;
  const auto describe = [&](png_structp png, png_infop info) {
    png_set_IHDR(png, info, out_width, out_height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colors[16];
    for (int i = 0; i < 16; ++i)
      colors[i] = {static_cast<png_byte>(Palette[i] >> 16), static_cast<png_byte>(Palette[i] >> 8),
                   static_cast<png_byte>(Palette[i])};
    png_set_PLTE(png, info, colors, 16);
    png_write_info(png, info);
    // Lets fill give one byte a pixel; libpng packs two into each byte of the file.
    png_set_packing(png);
  };
  const auto fill = [&](int y, png_byte* row) {
    // At scale 3, output row 7 reads source row 2, and columns 0 to 2 repeat its first pixel.
    const uint8_t* source = indices + (y / scale) * width;
    for (int x = 0; x < out_width; ++x) row[x] = source[x / scale] & 0x0F;
  };
  return WritePng(path, out_height, out_width, describe, fill);
}

bool WriteRgbaPng(const std::string& path, const uint32_t* pixels, int width, int height) {
  const auto describe = [&](png_structp png, png_infop info) {
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
  };
  const auto fill = [&](int y, png_byte* row) {
    for (int x = 0; x < width; ++x) {
      // PNG wants red, green, blue, alpha: 0x80FF4020 becomes FF 40 20 80, whatever the machine's
      // byte order.
      const uint32_t argb = pixels[y * width + x];
      row[4 * x + 0] = static_cast<png_byte>(argb >> 16);
      row[4 * x + 1] = static_cast<png_byte>(argb >> 8);
      row[4 * x + 2] = static_cast<png_byte>(argb);
      row[4 * x + 3] = static_cast<png_byte>(argb >> 24);
    }
  };
  return WritePng(path, height, 4 * static_cast<size_t>(width), describe, fill);
}
