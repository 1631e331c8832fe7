#include "desktop/push_buttons.h"

#include <string_view>

#include "desktop/bevel.h"
#include "platform/graph.h"

namespace {

constexpr int16_t kButtonRight = 45;
constexpr int16_t kButtonBottom = 17;

struct ButtonLabel {
  std::string_view text;
  int16_t dx_up, dy_up;  // raised; pressed lies one pixel right and one down
};
constexpr ButtonLabel kOkLabel = {"OK", 17, 3};
constexpr ButtonLabel kCancelLabel = {"Zrusit", 5, 3};

void DrawPushButton(int16_t x, int16_t y, int16_t state, const ButtonLabel& label) {
  if (state != kButtonRaised && state != kButtonPressed) return;
  const bool pressed = state == kButtonPressed;
  // Pressing swaps the white and black edges and moves the label.
  Bevel(x, y, x + kButtonRight, y + kButtonBottom, pressed ? kShadow : kHighlight,
        pressed ? kHighlight : kShadow, kFace);
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(0);
  OutTextXY(x + label.dx_up + pressed, y + label.dy_up + pressed, label.text);
}

}  // namespace

void DrawOkButton(int16_t x, int16_t y, int16_t state) {
  DrawPushButton(x, y, state, kOkLabel);
}

void DrawCancelButton(int16_t x, int16_t y, int16_t state) {
  DrawPushButton(x, y, state, kCancelLabel);
}

void DrawArrowGlyph(int16_t x, int16_t y, int16_t color) {
  // Column by column: 5, 3 and 1 pixels, centred on row y+2.
  PutPixel(x, y, color);
  PutPixel(x, y + 1, color);
  PutPixel(x, y + 2, color);
  PutPixel(x, y + 3, color);
  PutPixel(x, y + 4, color);
  PutPixel(x + 1, y + 1, color);
  PutPixel(x + 1, y + 2, color);
  PutPixel(x + 1, y + 3, color);
  PutPixel(x + 2, y + 2, color);
}
