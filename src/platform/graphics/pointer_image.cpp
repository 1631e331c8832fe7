/*
 * Lays a 16 by 16 pointer over a picture of one byte a pixel and works out which pixels that
 * touches. ComposedPicture::Update copies the rows that may differ into scratch_, draws the
 * pointer there, compares them with composed_ and then copies them across, so composed_ holds the
 * last result. last_pointer_ and valid_ carry over from call to call and decide which rows the
 * next one looks at.
 */
#include "platform/graphics/pointer_image.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/display.h"

namespace {

// Column 0 gives 0x8000 and column 15 gives 0x0001, so col must stay within 0 to 15.
constexpr uint16_t Column(int col) {
  return static_cast<uint16_t>(0x8000 >> col);
}

}  // namespace

void DrawPointerImage(const PointerImage& pointer, uint8_t* picture) {
  if (!pointer.visible) return;
  const int left = pointer.x - pointer.hot_x, top = pointer.y - pointer.hot_y;
  for (int row = 0; row < kPointerSize; ++row) {
    const int y = top + row;
    if (y < 0 || y >= kScreenHeight) continue;
    for (int col = 0; col < kPointerSize; ++col) {
      const int x = left + col;
      if (x < 0 || x >= kScreenWidth) continue;
      uint8_t& pixel = picture[y * kScreenWidth + x];
      // AND with the screen mask over all four colour bits, then XOR with the cursor mask.
      if (!(pointer.screen_mask[row] & Column(col))) pixel = 0;
      if (pointer.cursor_mask[row] & Column(col)) pixel ^= 0x0F;
    }
  }
}

ChangedRect PointerSquare(const PointerImage& pointer) {
  if (!pointer.visible) return {};
  const int left = std::max(pointer.x - pointer.hot_x, 0);
  const int top = std::max(pointer.y - pointer.hot_y, 0);
  const int right = std::min(pointer.x - pointer.hot_x + kPointerSize, kScreenWidth);
  const int bottom = std::min(pointer.y - pointer.hot_y + kPointerSize, kScreenHeight);
  // A square wholly off the picture comes out inverted: with left at 650, right is cut to 640.
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

ChangedRect PointerShapeBounds(const PointerImage& pointer) {
  // These start inside out, so the first changed pixel sets all four; right stays -1 when there is
  // none.
  int left = kPointerSize, top = kPointerSize, right = -1, bottom = -1;
  for (int row = 0; row < kPointerSize; ++row)
    for (int col = 0; col < kPointerSize; ++col) {
      // A screen bit of 1 survives the AND and a cursor bit of 0 inverts nothing, so only that
      // pair leaves the pixel alone.
      const bool kept =
          (pointer.screen_mask[row] & Column(col)) && !(pointer.cursor_mask[row] & Column(col));
      if (kept) continue;
      left = std::min(left, col);
      right = std::max(right, col);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  if (right < 0) return {};
  // Both ends are inclusive: changed columns 2 to 9 with hot_x 2 give x 0 and width 8.
  return {left - pointer.hot_x, top - pointer.hot_y, right - left + 1, bottom - top + 1};
}

bool SamePointerImage(const PointerImage& a, const PointerImage& b) {
  // Two hidden pointers are equal whatever their positions and masks.
  if (!a.visible || !b.visible) return a.visible == b.visible;
  return a.x == b.x && a.y == b.y && a.hot_x == b.hot_x && a.hot_y == b.hot_y &&
         std::memcmp(a.screen_mask, b.screen_mask, sizeof a.screen_mask) == 0 &&
         std::memcmp(a.cursor_mask, b.cursor_mask, sizeof a.cursor_mask) == 0;
}

ComposedPicture::ComposedPicture()
    : composed_(kScreenWidth * kScreenHeight), scratch_(kScreenWidth * kScreenHeight) {}

int ComposedPicture::Update(const uint8_t* picture, const PointerImage& pointer,
                            ChangedRect (&changed)[kMaxChangedRects]) {
  return Update(picture, std::span<const ChangedRect>(&kWholePicture, 1), pointer, changed);
}

int ComposedPicture::Update(const uint8_t* picture, std::span<const ChangedRect> bands,
                            const PointerImage& pointer, ChangedRect (&changed)[kMaxChangedRects]) {
  // Only the rows the bands name and those of the pointer, where it was and
  // where it is, can show differently: a move costs its own rows.
  RowSpan rows;
  if (valid_) {
    for (const ChangedRect& band : bands) rows.TakeIn(band.y, band.y + band.height - 1);
    // The old square's rows are copied afresh from picture, which is what wipes the pointer from
    // where it was.
    for (const ChangedRect& square : {PointerSquare(last_pointer_), PointerSquare(pointer)})
      if (square.width > 0) rows.TakeIn(square.y, square.y + square.height - 1);
  } else {
    rows = kAllRows;
  }
  last_pointer_ = pointer;
  if (rows.Empty()) return 0;
  const std::size_t first = std::size_t(rows.top) * kScreenWidth;
  const std::size_t size = std::size_t(rows.bottom - rows.top + 1) * kScreenWidth;
  std::memcpy(scratch_.data() + first, picture + first, size);
  // The pointer's rows have just been copied, so no inverted pixel is inverted a second time over
  // an earlier drawing.
  DrawPointerImage(pointer, scratch_.data());
  int count = 1;
  if (valid_) {
    count = FindChangedRects(composed_.data(), scratch_.data(), rows, changed);
  } else {
    changed[0] = kWholePicture;
  }
  valid_ = true;
  // This must follow the comparison, which needs the previous rows still in composed_.
  std::memcpy(composed_.data() + first, scratch_.data() + first, size);
  return count;
}
