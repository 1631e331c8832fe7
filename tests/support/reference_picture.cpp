/*
 * Reads palette PNG files into one byte a pixel through libpng and finds where two such pictures
 * part. The reader gives nullopt when libpng reports an error, so a half-read picture never
 * reaches the caller. Only indices are kept; the palette's colours play no part in the comparison.
 */
#include "reference_picture.h"

#include <png.h>

#include <cstdio>
#include <memory>

std::optional<IndexedPicture> ReadIndexedPng(const std::string& path) {
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  IndexedPicture picture;
  // libpng reports errors by jumping back to this setjmp, which then returns non-zero; file and
  // picture exist before it, so both are destroyed as usual on the way out.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  // One byte a pixel, whatever the file's bit depth.
  if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
  // Must follow png_set_packing: it makes the unpacking take effect, so that a row fills width
  // bytes.
  png_read_update_info(png, info);
  picture.width = static_cast<int>(png_get_image_width(png, info));
  picture.height = static_cast<int>(png_get_image_height(png, info));
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y)
    png_read_row(png, picture.pixels.data() + static_cast<std::size_t>(y) * picture.width, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return picture;
}

std::string FirstDifference(const IndexedPicture& expected, const IndexedPicture& actual) {
  if (expected.width != actual.width || expected.height != actual.height)
    return std::to_string(actual.width) + "x" + std::to_string(actual.height) + " instead of " +
           std::to_string(expected.width) + "x" + std::to_string(expected.height);
  // In a picture 640 wide, index 1285 is (5, 2): 1285 % 640 and 1285 / 640.
  for (std::size_t i = 0; i < expected.pixels.size(); ++i)
    if (expected.pixels[i] != actual.pixels[i])
      return "first difference at (" + std::to_string(i % expected.width) + ", " +
             std::to_string(i / expected.width) + "): colour " + std::to_string(actual.pixels[i]) +
             " instead of " + std::to_string(expected.pixels[i]);
  return "";
}
