// The pointer beside the picture: what the mouse driver lays over the
// framebuffer, handed to the host apart from it, and the one way of laying
// it over a picture that every capture and every drawing host uses.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/graphics/picture_changes.h"

inline constexpr int kPointerSize = 16;  // rows and columns of a shape

struct PointerImage {
  // A row a word, bit 15 the leftmost column: where the screen mask's bit is
  // 0 the pixel turns black, then where the cursor mask's is 1 it is
  // inverted (the arrow has black, white and "keep the screen", no inverted
  // pixel).
  uint16_t screen_mask[kPointerSize];
  uint16_t cursor_mask[kPointerSize];
  int x, y;          // the driver's position, in picture pixels
  int hot_x, hot_y;  // the position's pixel within the shape
  bool visible;
  // Changes whenever the masks or the hot spot do: a host that made a
  // system cursor of a shape knows when to make it anew.
  uint32_t shape_id;
};

// Lays the pointer over a 640x480 picture as the driver does, cut at the
// picture's edges; nothing when it is hidden.
void DrawPointerImage(const PointerImage& pointer, uint8_t* picture);
// The pixels of the picture the shape's square covers, cut at the edges;
// width 0 when hidden.
ChangedRect PointerSquare(const PointerImage& pointer);
// The pixels the shape changes (any pixel not kept), in picture pixels
// relative to the hot spot's pixel, whole; width 0 when the shape keeps all.
ChangedRect PointerShapeBounds(const PointerImage& pointer);
// Whether the two show the same on any picture: both hidden, or the same
// shape at the same place.
bool SamePointerImage(const PointerImage& a, const PointerImage& b);

// The picture as the user sees it, pointer laid over it, kept by a host
// that shows the pointer in its picture (the scripted host, the page, a
// window drawing its arrow) and by the captures.
class ComposedPicture {
 public:
  ComposedPicture();
  // Takes what the host is handed: the picture without the pointer, the
  // bands of it that changed, and the pointer. Writes where the composed
  // picture differs from the last one, as FindChangedRects does, and returns
  // how many (0: nothing shows differently); the first is the whole picture.
  int Update(const uint8_t* picture, std::span<const ChangedRect> bands,
             const PointerImage& pointer, ChangedRect (&changed)[kMaxChangedRects]);
  // The same with the whole picture taken as changed.
  int Update(const uint8_t* picture, const PointerImage& pointer,
             ChangedRect (&changed)[kMaxChangedRects]);
  const uint8_t* picture() const { return composed_.data(); }
  // A display opened afresh: the next Update is new everywhere.
  void Forget() { valid_ = false; }

 private:
  std::vector<uint8_t> composed_;
  // Where the rows that may have changed are composed, to be compared.
  std::vector<uint8_t> scratch_;
  PointerImage last_pointer_{};
  bool valid_ = false;
};
