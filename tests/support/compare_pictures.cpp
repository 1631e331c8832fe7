// Compares a picture with its reference, both indexed PNG files:
//
//   rovos_compare_pictures REFERENCE.png ACTUAL.png
//
// Exit code 0 when every pixel has the same colour index, 1 when not (the
// first differing pixel on stderr), 2 when a file cannot be read.
#include <iostream>

#include "reference_picture.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " REFERENCE.png ACTUAL.png\n";
    return 2;
  }
  const auto reference = ReadIndexedPng(argv[1]);
  const auto actual = ReadIndexedPng(argv[2]);
  for (const auto& [picture, path] : {std::pair{&reference, argv[1]}, {&actual, argv[2]}})
    if (!*picture) {
      std::cerr << path << ": not an indexed PNG that can be read\n";
      return 2;
    }
  const std::string difference = FirstDifference(*reference, *actual);
  if (difference.empty()) return 0;
  std::cerr << argv[2] << " differs from " << argv[1] << ": " << difference << "\n";
  return 1;
}
