/*
 * Checks a name from both ends: base and mark are matched at the front, the random part and its
 * dot by their fixed distance from the end, and what lies between must be digits.
 */
#include "platform/files/temp_names.h"

namespace {

bool Digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// What mkstemp fills in: letters and digits.
bool RandomPart(std::string_view text) {
  if (text.size() != kTempRandomLength) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}

}  // namespace

bool IsTempNameOf(std::string_view name, std::string_view base) {
  if (name.size() < 1 + base.size() + kTempMark.size() || name[0] != '.' ||
      name.substr(1, base.size()) != base ||
      name.substr(1 + base.size(), kTempMark.size()) != kTempMark)
    return false;
  name.remove_prefix(1 + base.size() + kTempMark.size());
  // At least one digit, the dot and six characters must remain; "1234.a1B2c3" has 11, so its dot
  // is at 11 - 6 - 1 = 4.
  if (name.size() < kTempRandomLength + 2 || name[name.size() - kTempRandomLength - 1] != '.')
    return false;
  return Digits(name.substr(0, name.size() - kTempRandomLength - 1)) &&
         RandomPart(name.substr(name.size() - kTempRandomLength));
}
