/*
 * Finds the first number of a file and works out its value in 64-bit arithmetic, so that each
 * range check is a plain comparison. ReferenceFirstNumber cuts out the token and notes its offset;
 * ReferenceToken alone judges it. A file of nothing but blanks therefore yields the empty token
 * and the value 0.
 */
#include "config_reference.h"

#include <algorithm>

namespace {

constexpr unsigned char kEndOfFileMark = 26;
constexpr std::size_t kTokenMax = 32;

int DigitValue(char c, int base) {
  // 99 is above either base, so a character that is no digit ends as -1, as does 'A' (10) in base
  // 10.
  int digit = 99;
  if (c >= '0' && c <= '9') digit = c - '0';
  if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
  return digit < base ? digit : -1;
}

}  // namespace

std::optional<int32_t> ReferenceToken(std::string_view token) {
  if (token.empty()) return 0;
  std::size_t at = 0;
  const bool negative = token[0] == '-';
  if (token[0] == '+' || token[0] == '-') ++at;
  int base = 10;
  if (at < token.size() && token[at] == '$') {
    base = 16;
    ++at;
  }
  // A sign or "$" with no digit after it is refused, unlike the empty token.
  if (at == token.size()) return std::nullopt;
  // Held in 64 bits and stopped well before they could overflow.
  int64_t magnitude = 0;
  for (; at < token.size(); ++at) {
    const int digit = DigitValue(token[at], base);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * base + digit;
    // The cap lies beyond both limits and further digits cannot bring it down, so an overlong
    // number is still refused.
    if (magnitude > (int64_t{1} << 33)) magnitude = int64_t{1} << 33;
  }
  if (base == 16) {
    if (magnitude > 0xFFFFFFFFll) return std::nullopt;
    // The 32 bits as a signed number, then the sign: modulo 2^32 throughout.
    int64_t value = magnitude >= (int64_t{1} << 31) ? magnitude - (int64_t{1} << 32) : magnitude;
    if (negative) value = -value;
    // Only -$80000000 gets here: negating -2^31 gives 2^31, which wraps back to -2^31.
    if (value >= (int64_t{1} << 31)) value -= int64_t{1} << 32;
    return static_cast<int32_t>(value);
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

ReferenceRead ReferenceFirstNumber(std::string_view file) {
  // Nothing of the file is read beyond its first 64 KiB.
  file = file.substr(0, std::min<std::size_t>(file.size(), 64 * 1024));
  std::size_t at = 0;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(file[i]); };
  while (at < file.size() && byte(at) <= ' ' && byte(at) != kEndOfFileMark) ++at;
  const std::size_t start = at;
  while (at < file.size() && at - start < kTokenMax && byte(at) > ' ') ++at;
  return {ReferenceToken(file.substr(start, at - start)), start};
}
