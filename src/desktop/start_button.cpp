#include "desktop/start_button.h"

#include "desktop/bevel.h"
#include "desktop/logo.h"
#include "platform/graph.h"

namespace {

// The logo's columns are x 6 to 32.
constexpr int16_t kLogoLeft = 6;
constexpr int16_t kLogoUp = 14;  // the first row is MaxY-14

}  // namespace

Rect StartButtonRect() {
  return {4, static_cast<int16_t>(GetMaxY() - 16), 46, static_cast<int16_t>(GetMaxY() - 2)};
}

void DrawLogo() {
  // Column by column from the left, each top to bottom, each pixel once.
  const int16_t top = GetMaxY() - kLogoUp;
  for (int col = 0; col < kLogoColumns; ++col)
    for (int row = 0; row < kLogoRows; ++row)
      if (const int color = LogoPixel(col, row); color != kLogoClear)
        PutPixel(kLogoLeft + col, top + row, static_cast<int16_t>(color));
}

void DrawStartButton(int16_t state) {
  if (state != kButtonRaised && state != kButtonPressed) return;
  const bool pressed = state == kButtonPressed;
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
