// The background colour dialog, "Farba pozadia".
#pragma once

#include <string_view>

#include "desktop/geometry.h"

// Picks DesktopColor among the sixteen; OK with a new colour repaints the
// desktop and stores it in config.cfg, "Zrusit" brings the old one back.
void ColorDialog();
// The mark around DesktopColor's swatch, in the face's grey; none for a
// colour beyond 0..15.
void EraseColorMark();
// The mark in black, then a wait for the left button's release.
void DrawColorMark();

// Everything lies relative to the screen centre.
struct ColorSwatch {
  std::string_view name;
  Rect bar;     // the colour, outlined in black
  Point label;  // the name, right of it
  Rect mark;    // around both; also where a press picks the colour
};

inline constexpr ColorSwatch kColorSwatches[16] = {
    {"cierna", {-100, -90, -70, -77}, {-60, -90}, {-105, -92, 0, -75}},
    {"modra", {-100, -70, -70, -57}, {-60, -70}, {-105, -72, 0, -55}},
    {"zelena", {-100, -50, -70, -37}, {-60, -50}, {-105, -52, 0, -35}},
    {"tyrkysova", {-100, -30, -70, -17}, {-60, -30}, {-105, -32, 0, -15}},
    {"cervena", {-100, -10, -70, 3}, {-60, -10}, {-105, -12, 0, 5}},
    {"fialova", {-100, 10, -70, 23}, {-60, 10}, {-105, 8, 0, 25}},
    {"hneda", {-100, 30, -70, 43}, {-60, 30}, {-105, 28, 0, 45}},
    {"siva", {-100, 50, -70, 63}, {-60, 50}, {-105, 48, 0, 65}},
    {"seda", {20, -90, 50, -77}, {60, -90}, {15, -92, 120, -75}},
    {"modra", {20, -70, 50, -57}, {60, -70}, {15, -72, 120, -55}},
    {"zelena", {20, -50, 50, -37}, {60, -50}, {15, -52, 120, -35}},
    {"tyrkysova", {20, -30, 50, -17}, {60, -30}, {15, -32, 120, -15}},
    {"cervena", {20, -10, 50, 3}, {60, -10}, {15, -12, 120, 5}},
    {"ruzova", {20, 10, 50, 23}, {60, 10}, {15, 8, 120, 25}},
    {"zlta", {20, 30, 50, 43}, {60, 30}, {15, 28, 120, 45}},
    {"biela", {20, 50, 50, 63}, {60, 50}, {15, 48, 120, 65}},
};
// The frame is also the area the closing fills.
inline constexpr Rect kColorFrame = {-140, -120, 140, 120};
inline constexpr Point kColorOkAt = {-60, 85};
inline constexpr Point kColorCancelAt = {8, 85};
// Smaller than the buttons: their last five columns and rows do not answer.
inline constexpr Rect kColorOkHit = {-60, 85, -20, 97};
inline constexpr Rect kColorCancelHit = {8, 85, 48, 97};
