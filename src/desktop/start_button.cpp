#include "start_button.h"

#include <string_view>

#include "desktop/bevel.h"
#include "platform/graph.h"

namespace {

constexpr int16_t kLogoLeft = 6;
constexpr int16_t kLogoUp = 14;  // the first row is MaxY-14

// One row a y from MaxY-14 down, one character an x from 6 to 32: a
// hexadecimal digit is the pixel's colour, a dot keeps the button's face.
constexpr std::string_view kLogo[] = {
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
constexpr int kLogoColumns = 27;

constexpr int16_t HexDigit(char c) {
  return static_cast<int16_t>(c <= '9' ? c - '0' : c - 'A' + 10);
}

}  // namespace

Rect StartButtonRect() {
  return {4, static_cast<int16_t>(GetMaxY() - 16), 46, static_cast<int16_t>(GetMaxY() - 2)};
}

void DrawLogo() {
  // Column by column from the left, each top to bottom, each pixel once.
  const int16_t top = GetMaxY() - kLogoUp;
  for (int col = 0; col < kLogoColumns; ++col)
    for (int row = 0; row < static_cast<int>(std::size(kLogo)); ++row)
      if (kLogo[row][col] != '.') PutPixel(kLogoLeft + col, top + row, HexDigit(kLogo[row][col]));
}

void DrawStartButton(int16_t state) {
  if (state != 1 && state != 2) return;
  const bool pressed = state == 2;
  const Rect button = StartButtonRect();
  // Pressing swaps the edges and moves only the label; the logo stays.
  Bevel(button.x1, button.y1, button.x2, button.y2, pressed ? kShadow : kHighlight,
        pressed ? kHighlight : kShadow, kFace);
  DrawLogo();
  SetTextStyle(SmallFont, HorizDir, 3);
  SetColor(0);
  // The label starts inside the logo's columns; its strokes paint logo pixels black.
  OutTextXY(24 + pressed, GetMaxY() - 15 + pressed, "R.O.V.");
}
