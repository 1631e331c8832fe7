// Reference pictures: indexed PNG files, compared with a picture index for
// index, with no tolerance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The colour indices of a 16-colour indexed PNG, row by row, and its size;
// none when the file cannot be read or is not such a picture.
struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};
std::optional<IndexedPicture> ReadIndexedPng(const std::string& path);

// Empty when both are equal; otherwise the first differing pixel, in reading
// order, with its colour in each, or how their sizes differ.
std::string FirstDifference(const IndexedPicture& expected, const IndexedPicture& actual);
