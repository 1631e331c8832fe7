// The graphics service: a 640x480 screen of 16 colour indices with the BGI
// operations the shell draws with. Rectangles include both corners. Every
// primitive clips to the screen; a colour outside 0..15 draws with its low
// four bits, as the VGA's four planes would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr int16_t Detect = 0;
inline constexpr int16_t DefaultFont = 0;
inline constexpr int16_t SmallFont = 2;
inline constexpr int16_t HorizDir = 0;
inline constexpr int16_t SolidFill = 1;
inline constexpr int16_t NormalPut = 0;

void InitGraph(int16_t& driver, int16_t mode, std::string_view path);
void CloseGraph();
int16_t GetMaxX();
int16_t GetMaxY();

void SetColor(int16_t color);
void SetFillStyle(int16_t pattern, int16_t color);
void SetTextStyle(int16_t font, int16_t direction, int16_t size);

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void PutPixel(int16_t x, int16_t y, int16_t color);
int16_t GetPixel(int16_t x, int16_t y);
void OutTextXY(int16_t x, int16_t y, std::string_view text);

// A saved image is two 16-bit words, width and height, then one byte a pixel.
constexpr std::size_t ImageSize(int width, int height) {
  return 4 + static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* buffer);
void PutImage(int16_t x, int16_t y, const void* buffer, int16_t mode);
