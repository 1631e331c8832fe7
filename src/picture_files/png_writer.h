// PNG files of the picture and of the program's icons.
#pragma once

#include <cstdint>
#include <string>

// Writes width x height colour indices, each pixel enlarged scale times.
bool WriteIndexedPng(const std::string& path, const uint8_t* indices, int width, int height,
                     int scale = 1);

// Writes width x height pixels given as 0xAARRGGBB, row by row.
bool WriteRgbaPng(const std::string& path, const uint32_t* pixels, int width, int height);
