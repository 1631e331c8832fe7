// The picture in the window's own pixels: the parts of the 640x480 picture
// that changed, each scaled by a whole factor, nearest, into a 32-bit target.
#pragma once

#include <cstdint>

#include "platform/graphics/pixels.h"

// Where the picture lies in a target of width x height pixels: centred, at
// the largest whole factor that fits; a target smaller than the picture
// shrinks it, keeping the aspect (factor 0).
struct PicturePlacement {
  int x, y, width, height;
  int factor;
};
PicturePlacement PlacePicture(int width, int height);

// A 32-bit target: its pixels, bytes from one row to the next, its size.
struct PixelTarget {
  uint8_t* pixels;
  int pitch;
  int width, height;
};

// Writes the part of the picture, in the colours of the 16 indices, where it
// lies in the target, and returns the target's pixels it wrote. Shrunk, the
// whole picture is written, whatever the part.
ChangedRect ScaleIntoTarget(const uint8_t* picture, const ChangedRect& part,
                            const PixelPalette& colours, const PicturePlacement& at,
                            const PixelTarget& target);
