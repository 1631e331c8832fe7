// The stroked small font, read from LITT.CHR. The file format is described in
// small_font_format.md beside this file.
#pragma once

#include <string_view>

// The most bytes a valid LITT.CHR holds: a longer file is damaged.
inline constexpr int kSmallFontFileMax = 12 + 2 * 95 + 3 * 4096 + 4;

// Reads the font file; false (and no font) when it is missing or damaged.
bool SmallFontLoad(const char* path);
bool SmallFontLoaded();
void SmallFontUnload();

// Draws text with its top-left corner at (x, y), scaled for size 3 or 4
// (size 4 is the font's own scale). plot sets one pixel; it clips.
void SmallFontDraw(int x, int y, std::string_view text, int size, void (*plot)(int x, int y));
// How far the pen moves over text, in pixels.
int SmallFontWidth(std::string_view text, int size);
