// What the user sees: the framebuffer with the pointer laid over it.
#pragma once

#include <cstdint>

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// RGB of the 16 colours, 0xRRGGBB.
extern const uint32_t Palette[16];

// Writes the presented picture, pointer included, as 640x480 colour indices.
void ComposePicture(uint8_t* picture);

struct RowSpan;
// The same for the rows that may have changed since the last call: those
// written to the framebuffer meanwhile and the pointer's, where it was
// composed then and where it is now. Writes those rows of picture (the
// pointer's rows whole) and returns them; the first call, and the first
// after ForgetComposedRows, composes the whole picture.
RowSpan ComposeChangedRows(uint8_t* picture);
// The next ComposeChangedRows composes everything.
void ForgetComposedRows();
