// What the user sees: the framebuffer with the pointer laid over it.
#pragma once

#include <cstdint>

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// RGB of the 16 colours, 0xRRGGBB.
extern const uint32_t Palette[16];

// Writes the presented picture, pointer included, as 640x480 colour indices.
void ComposePicture(uint8_t* picture);
