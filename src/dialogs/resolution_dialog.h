// The resolution dialog, "Rozlisenie".
#pragma once

#include <cstdint>
#include <string_view>

#include "desktop/geometry.h"

// The mode marked last, 1 to 4; kept from one opening to the next.
extern int16_t SelectedResolution;

void ResolutionDialog();
// The mark around SelectedResolution's entry, in the face's grey; none
// outside 1..4.
void EraseResolutionMark();
// The mark in black, then a wait for the left button's release.
void DrawResolutionMark();
// What OK does with the choice: the screen stays in 640x480 with 16 colours.
void ApplyResolution();

// Everything lies relative to the screen centre.
struct ResolutionMode {
  std::string_view text;
  Point text_at;
  Rect mark;  // also where a press picks the mode
};

// Entry n is kResolutionModes[n - 1].
inline constexpr ResolutionMode kResolutionModes[4] = {
    {"640x480 - 16 farieb", {-110, -50}, {-115, -52, 110, -37}},
    {"640x480 - 256 farieb", {-110, -30}, {-115, -32, 110, -17}},
    {"800x600 - 256 farieb", {-110, -10}, {-115, -12, 110, 3}},
    {"1024x768 - 256 farieb", {-110, 10}, {-115, 8, 110, 23}},
};
// The frame is also the area the closing fills.
inline constexpr Rect kResolutionFrame = {-140, -90, 140, 90};
inline constexpr Point kResolutionOkAt = {-60, 60};
inline constexpr Point kResolutionCancelAt = {5, 60};
// Here the whole button answers.
inline constexpr Rect kResolutionOkHit = {-60, 60, -15, 77};
inline constexpr Rect kResolutionCancelHit = {5, 60, 50, 77};
