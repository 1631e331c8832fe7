// The three-bar frame of every panel, button, tray and highlighted entry.
#pragma once

#include <cstdint>

#include "desktop/geometry.h"

// A frame's colours: light from the top left, shadow along the bottom and
// right, the grey face between; dark grey is the face of a highlighted entry
// and the soft edge of the sunken tray.
inline constexpr int16_t kHighlight = 15;
inline constexpr int16_t kShadow = 0;
inline constexpr int16_t kFace = 7;
inline constexpr int16_t kDarkGrey = 8;

// The states the start button and the push buttons are drawn in; any other
// draws nothing.
inline constexpr int16_t kButtonRaised = 1;
inline constexpr int16_t kButtonPressed = 2;

// edge1 runs along the top and left (both outer corners included), edge2
// along the bottom and right, face fills the inside. Leaves the fill colour
// at face.
void Bevel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t edge1, int16_t edge2,
           int16_t face);
// The grey panel of the menus and dialogs, raised by a highlight and a shadow.
void RaisedPanel(const Rect& r);
