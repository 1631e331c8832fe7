/*
 * Writes the screen as an indexed PNG under the temporary name it is handed, leaving the replacing
 * of path to ReplaceFileThroughTemp.
 */
#include "picture_files/png_writer.h"
#include "platform/files/replace_file.h"
#include "platform/graphics/display.h"
#include "programs/rovos-replay/pictures.h"

bool WritePicture(const std::string& path, const uint8_t* picture, int scale, std::string& why) {
  return ReplaceFileThroughTemp(
      path,
      [&](const char* temp) {
        return WriteIndexedPng(temp, picture, kScreenWidth, kScreenHeight, scale);
      },
      why);
}
