/*
 * Checks which pointer is shown for a given pointer state and window situation, and which pixels a
 * system cursor gets. Arrow() supplies a pointer made from the first shape table entry, and the
 * tests vary its position, visibility or masks before handing it to ChoosePointer or CursorPixels.
 * The choice is compared as a whole: whether the program draws the pointer itself and which system
 * cursor goes with it. The pixel test derives its expected colours from the same shape table, so
 * it follows the table if the arrow changes.
 */
#include "hosts/window/system_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/mouse.h"

namespace {

// Copies the masks instead of pointing at the table, so a test can alter its own arrow without
// touching the shared shape.
PointerImage Arrow(int x, int y, bool visible = true) {
  PointerImage arrow{};
  std::copy_n(PointerShapes[0].ScreenMask, kPointerSize, arrow.screen_mask);
  std::copy_n(PointerShapes[0].CursorMask, kPointerSize, arrow.cursor_mask);
  arrow.hot_x = PointerShapes[0].HotSpotX;
  arrow.hot_y = PointerShapes[0].HotSpotY;
  arrow.x = x;
  arrow.y = y;
  arrow.visible = visible;
  return arrow;
}

TEST(SystemCursor, TheArrowIsTheCursorOnlyWhereTheSystemShowsItAsDrawn) {
  constexpr PointerChoice kCursor{false, SystemCursor::kArrow};
  constexpr PointerChoice kDrawn{true, SystemCursor::kNone};
  constexpr PointerChoice kOrdinary{true, SystemCursor::kOrdinary};
  constexpr PointerChoice kNothing{false, SystemCursor::kNone};
  // The edge cases come in pairs one pixel apart: x 1 passes and 0 is cut, x 632 passes and 633 is
  // cut, y 466 passes and 467 is cut.
  const struct {
    const char* what;
    PointerImage pointer;
    PointerSituation situation;  // factor, over the picture, exact, agreed
    PointerChoice choice;
  } cases[] = {
      {"over the desktop", Arrow(320, 240), {1, true, true, true}, kCursor},
      {"at factor 2", Arrow(320, 240), {2, true, true, true}, kCursor},
      {"the first pixels wholly inside", Arrow(1, 2), {1, true, true, true}, kCursor},
      {"the last pixels wholly inside", Arrow(632, 466), {1, true, true, true}, kCursor},
      {"cut at the left edge", Arrow(0, 240), {1, true, true, true}, kDrawn},
      {"cut at the top edge", Arrow(320, 1), {1, true, true, true}, kDrawn},
      {"cut at the right edge", Arrow(633, 240), {1, true, true, true}, kDrawn},
      {"cut at the bottom edge: the start button", Arrow(20, 467), {1, true, true, true}, kDrawn},
      {"over the black bars", Arrow(639, 240), {2, false, true, true}, kOrdinary},
      {"outside the window", Arrow(320, 240), {1, false, true, true}, kOrdinary},
      {"hidden by the shell", Arrow(320, 240, false), {1, true, true, true}, kNothing},
      {"shrunk below one picture", Arrow(320, 240), {0, true, true, true}, kDrawn},
      {"a scaled output that enlarges cursors", Arrow(320, 240), {1, true, false, true}, kDrawn},
      {"before the first move where nothing warps",
       Arrow(320, 240),
       {1, true, true, false},
       kDrawn},
  };
  for (const auto& c : cases) EXPECT_EQ(ChoosePointer(c.pointer, c.situation), c.choice) << c.what;
}

TEST(SystemCursor, AShapeThatInvertsAPixelIsDrawn) {
  PointerImage inverting = Arrow(320, 240);
  // Row 5 keeps the whole screen row, and the cursor mask then flips its leftmost pixel. A set bit
  // in both masks means inversion, which a fixed colour cannot express, so the pixel list comes
  // back empty.
  inverting.screen_mask[5] = 0xFFFF;
  inverting.cursor_mask[5] = 0x8000;
  EXPECT_EQ(ChoosePointer(inverting, {1, true, true, true}),
            (PointerChoice{true, SystemCursor::kNone}));
  EXPECT_TRUE(CursorPixels(inverting, 1).empty());
}

// Each picture pixel of the arrow is factor x factor pixels of its colour.
TEST(SystemCursor, TheCursorIsTheArrowEnlargedByTheWholeFactor) {
  for (const int factor : {1, 2, 3, 4, 8, 16}) {
    const std::vector<uint32_t> pixels = CursorPixels(Arrow(0, 0), factor);
    const int size = kPointerSize * factor;
    ASSERT_EQ(pixels.size(), std::size_t(size) * std::size_t(size)) << factor;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // The top bit is the leftmost pixel. At factor 4, x 9 falls in picture column 2 and tests
        // 0x2000.
        const uint16_t bit = static_cast<uint16_t>(0x8000 >> (x / factor));
        const bool kept = (PointerShapes[0].ScreenMask[y / factor] & bit) != 0;
        const bool white = (PointerShapes[0].CursorMask[y / factor] & bit) != 0;
        // Screen bit set with cursor bit clear is fully transparent, a set cursor bit is opaque
        // white, and both clear is opaque black.
        const uint32_t expected = kept && !white ? 0x00000000u : white ? 0xFFFFFFFFu : 0xFF000000u;
        ASSERT_EQ(pixels[std::size_t(y * size + x)], expected) << factor << ": " << x << "," << y;
      }
  }
}

}  // namespace
