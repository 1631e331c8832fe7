// The shell's pointer as the system's own cursor, for every window host:
// where the system shows it exactly, the arrow is its cursor, which moves
// with the hand and costs no frame; elsewhere it is drawn in the picture,
// as it always was.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/pointer_image.h"

// Which cursor the system shows over the window.
enum class SystemCursor : uint8_t {
  kOrdinary,  // the system's own, over the black bars and outside the picture
  kNone,      // none: the shell's pointer is drawn, or hidden
  kArrow,     // the shell's pointer, made of its shape (CursorPixels)
};

struct PointerChoice {
  bool drawn;  // the shell's pointer laid over the picture
  SystemCursor cursor;
  bool operator==(const PointerChoice&) const = default;
};

// What the choice is made of, besides the shell's pointer.
struct PointerSituation {
  // The whole factor of the picture on the output; 0 when shrunk.
  int factor;
  // The system's pointer is over the picture itself, not the bars around
  // it, and over the window.
  bool over_picture;
  // A cursor made of the output's pixels shows at those pixels (Wayland
  // with SDL 2.26 enlarges it on a scaled output).
  bool cursor_at_output_pixels;
  // The system's pointer is on the shell's pointer's picture pixel: false
  // where the shell set its pointer and the system cannot warp there, until
  // the user's next move.
  bool positions_agree;
};

PointerChoice ChoosePointer(const PointerImage& pointer, const PointerSituation& situation);

// The shape as a cursor of the output's pixels, each picture pixel factor x
// factor of them, 0xAARRGGBB a pixel, rows top down: black, white, or clear
// where the screen is kept. Its hot spot lies in the enlarged pixel
// (hot_x, hot_y). Empty when the shape inverts a pixel, which no such cursor shows.
std::vector<uint32_t> CursorPixels(const PointerImage& pointer, int factor);
