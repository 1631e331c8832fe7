/*
 * Checks the names of a script's pictures and writes pictures as PNG files, with
 * ReplaceFileThroughTemp supplying the temporary name that the PNG writer fills.
 */
#include "programs/rovos-replay/pictures.h"

#include "platform/files/replace_file.h"
#include "platform/graphics/display.h"
#include "platform/picture_files/png_writer.h"
#include "platform/textfile.h"
#include "script/shown_name.h"

namespace {

constexpr std::string_view kPictureEnd = ".png";
// Room left in a file name of 255 bytes for the temporary file's mark.
constexpr std::size_t kLongestShotName = 200;

}  // namespace

std::string ShotNameProblem(std::string_view name) {
  // The size test refuses a bare ".png", whose four bytes are only the ending, while a.png with
  // five passes. Two dots are refused anywhere, so a..png fails too.
  if (name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos ||
      HasControlCharacter(name) || name.size() <= kPictureEnd.size() ||
      !name.ends_with(kPictureEnd))
    return "expected shot NAME.png, a plain file name of this folder "
           "(no /, no .., no control character)";
  if (name.size() > kLongestShotName)
    return "a shot's name has at most " + std::to_string(kLongestShotName) + " bytes";
  return {};
}

bool WritePicture(const std::string& path, const uint8_t* picture, int scale, std::string& why) {
  return ReplaceFileThroughTemp(
      path,
      [&](const char* temp) {
        return WriteIndexedPng(temp, picture, kScreenWidth, kScreenHeight, scale);
      },
      why);
}
