// The start button's logo, as a table both the button and the program's icons read.
#pragma once

#include <string_view>

// One row a line from the top, one character a pixel from the left: a
// hexadecimal digit is the pixel's colour, a dot keeps the button's face.
inline constexpr std::string_view kLogo[] = {
    "99999......................",  //
    "999999.....................",  //
    "999999888888888............",  //
    "1111198EEEEEEEE888.........",  //
    "1111198EEEEEEEEEEE888......",  //
    "1111198EEEEEEEEEEE4440.....",  //
    "1111118EEEEEEE80000000.....",  //
    "11111100EEEEEEEEEEEEEEEEEE0",  //
    "111111..00EEEEEEEEEEEEEE00.",  //
    "111111....00EEEEEEEEE000...",  //
    "00000.......00EEEE000......",  //
    "..............0000.........",  //
};
inline constexpr int kLogoColumns = 27;
inline constexpr int kLogoRows = static_cast<int>(std::size(kLogo));

consteval bool LogoRowsAreHexOrDots() {
  for (std::string_view row : kLogo) {
    if (static_cast<int>(row.size()) != kLogoColumns) return false;
    for (char c : row)
      if (c != '.' && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'F')) return false;
  }
  return true;
}
static_assert(LogoRowsAreHexOrDots(), "every logo row is 27 hex digits or dots");

inline constexpr int kLogoClear = -1;

// The colour index of the logo's pixel, or kLogoClear where the face shows.
constexpr int LogoPixel(int col, int row) {
  const char c = kLogo[row][col];
  if (c == '.') return kLogoClear;
  return c <= '9' ? c - '0' : c - 'A' + 10;
}
