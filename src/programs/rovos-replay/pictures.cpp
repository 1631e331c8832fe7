#include "programs/rovos-replay/pictures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/checked_open.h"
#include "platform/files/rewrite_temps.h"
#include "platform/graphics/display.h"
#include "platform/picture_files/png_writer.h"
#include "platform/textfile.h"
#include "script/shown_name.h"

namespace {

constexpr std::string_view kPictureEnd = ".png";
// Room left in a file name of 255 bytes for the temporary file's mark.
constexpr std::size_t kLongestShotName = 200;
constexpr mode_t kNewFileMode = 0666;

}  // namespace

std::string ShotNameProblem(std::string_view name) {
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
  struct stat info;
  if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
    why = OpenProblem(S_ISDIR(info.st_mode) ? EISDIR : ENXIO);
    return false;
  }
  RemoveDeadWritersTemps(path);
  char temp[kPathMax];
  const int lock = MakeLockedTemp(path, temp);
  if (lock < 0) {
    why = std::strerror(errno);
    return false;
  }
  const mode_t mask = umask(0);
  umask(mask);
  errno = 0;
  bool written = fchmod(lock, kNewFileMode & ~mask) == 0 &&
                 WriteIndexedPng(temp, picture, kScreenWidth, kScreenHeight, scale);
  // The temporary file stays locked until it has its name.
  written = written && rename(temp, path.c_str()) == 0;
  if (!written) {
    why = std::strerror(errno != 0 ? errno : EIO);
    unlink(temp);
  }
  close(lock);
  return written;
}
