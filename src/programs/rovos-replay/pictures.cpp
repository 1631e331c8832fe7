#include "programs/rovos-replay/pictures.h"

#include <strings.h>

#include <algorithm>
#include <iterator>

#include "platform/textfile.h"
#include "script/shown_name.h"

namespace {

constexpr std::string_view kPictureEnd = ".png";
// Room left in a file name of 255 bytes for the temporary file's mark.
constexpr std::size_t kLongestShotName = 200;
// What names a folder or a drive on some system: / and .. everywhere, \ and
// a drive's colon on Windows (a colon names a file's stream there too).
constexpr std::string_view kPathSigns[] = {"/", "\\", ":", ".."};
// Windows opens these as devices whatever follows them after a dot, in any case.
constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
// COM and LPT with a digit, or with a superscript 1, 2 or 3 (in UTF-8).
constexpr std::string_view kNumberedDevices[] = {"COM", "LPT"};
constexpr std::string_view kSuperscriptDigits[] = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool DeviceNumber(std::string_view text) {
  if (text.size() == 1) return text[0] >= '0' && text[0] <= '9';
  // std::find, not the ranges form: the page's C++ library has none.
  return std::find(std::begin(kSuperscriptDigits), std::end(kSuperscriptDigits), text) !=
         std::end(kSuperscriptDigits);
}

bool NamesADevice(std::string_view name) {
  // A script's word holds no space, which Windows would drop before the dot.
  const std::string_view stem = name.substr(0, name.find('.'));
  for (const std::string_view device : kDevices)
    if (SameLetters(stem, device)) return true;
  for (const std::string_view device : kNumberedDevices)
    if (stem.size() > device.size() && SameLetters(stem.substr(0, device.size()), device) &&
        DeviceNumber(stem.substr(device.size())))
      return true;
  return false;
}

}  // namespace

std::string ShotNameProblem(std::string_view name) {
  bool path = HasControlCharacter(name);
  for (const std::string_view sign : kPathSigns) path = path || name.find(sign) != name.npos;
  if (path || name.size() <= kPictureEnd.size() || !name.ends_with(kPictureEnd))
    return "expected shot NAME.png, a plain file name of this folder "
           "(no / or \\, no :, no .., no control character)";
  if (name.size() > kLongestShotName)
    return "a shot's name has at most " + std::to_string(kLongestShotName) + " bytes";
  if (NamesADevice(name))
    return "a shot's name may not be a device's (CON, PRN, AUX, NUL, COM1, LPT1, ...)";
  return {};
}
