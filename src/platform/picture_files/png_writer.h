// Indexed 16-colour PNG files of the picture.
#pragma once

#include <cstdint>
#include <string>

// Writes width x height colour indices, each pixel enlarged scale times.
bool WriteIndexedPng(const std::string& path, const uint8_t* indices, int width, int height,
                     int scale = 1);
