/*
 * Decides whether a name can be shown unchanged, and has QuoteText rewrite it if not. Plain
 * decodes multi-byte characters to find C1 controls too, while HasControlCharacter looks at single
 * bytes and accepts malformed UTF-8.
 */
#include "script/shown_name.h"

#include <cstdint>
#include <vector>

#include "script/quoted_text.h"

namespace {

constexpr unsigned char kDelete = 0x7F;
// C1 controls, which some terminals act on as escapes.
constexpr uint32_t kFirstC1 = 0x80, kLastC1 = 0x9F;

// Whether name is valid UTF-8 without control characters.
bool Plain(std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    const auto lead = static_cast<unsigned char>(name[i]);
    if (lead < ' ' || lead == kDelete) return false;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // Refused as lead bytes: 0x80 to 0xBF, which only continue a character, 0xC0 and 0xC1, which
    // only begin overlong forms, and those above 0xF4.
    const int more = lead >= 0xF0   ? (lead <= 0xF4 ? 3 : -1)
                     : lead >= 0xE0 ? 2
                     : lead >= 0xC2 ? 1
                                    : -1;
    if (more < 0 || i + static_cast<std::size_t>(more) >= name.size()) return false;
    // Keeps the lead's payload bits, five for a two-byte character: C2 9B gives 2, then 2 << 6 |
    // 0x1B = 0x9B, a C1 control.
    uint32_t code = lead & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(name[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    if (code >= kFirstC1 && code <= kLastC1) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

}  // namespace

bool HasControlCharacter(std::string_view text) {
  // Where char is signed, bytes from 0x80 up would count as below ' ' without the cast.
  for (const char c : text)
    if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) == kDelete)
      return true;
  return false;
}

std::string ShownName(std::string_view name) {
  if (Plain(name)) return std::string(name);
  std::vector<char> quoted(QuotedSize(name.size()));
  return std::string(quoted.data(), QuoteText(name, quoted.data()));
}
