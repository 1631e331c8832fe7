/*
 * Checks part of a captured screen by pasting that part into a copy of the stored reference and
 * comparing the two whole pictures. A difference can then only lie inside the area, and the pasted
 * copy is what a failure keeps. When the reference is unreadable or has another size, the whole
 * capture is used instead.
 */
#include "reference_check.h"

#include <filesystem>

#include "picture_files/png_writer.h"
#include "platform/graphics/display.h"
#include "reference_picture.h"

namespace fs = std::filesystem;

testing::AssertionResult MatchesReference(const Picture& picture, const std::string& reference,
                                          const Rect& area) {
  // The extension is dropped first: tests/reference/a.png gives a-actual.png in the same
  // subfolder.
  const fs::path kept =
      fs::path(ROVOS_ACTUAL_DIR) / fs::path(reference).replace_extension().concat("-actual.png");
  std::error_code ignored;
  fs::remove(kept, ignored);
  const IndexedPicture seen{kScreenWidth, kScreenHeight, picture};
  const auto expected = ReadIndexedPng(ROVOS_SOURCE_DIR "/" + reference);
  std::string difference = "not an indexed PNG that can be read";
  // What the reference would have to be: itself, with the area as seen.
  IndexedPicture actual = seen;
  if (expected && expected->width == seen.width && expected->height == seen.height) {
    actual = *expected;
    for (int y = area.y1; y <= area.y2; ++y)
      for (int x = area.x1; x <= area.x2; ++x)
        actual.pixels[y * kScreenWidth + x] = seen.pixels[y * kScreenWidth + x];
  }
  if (expected) difference = FirstDifference(*expected, actual);
  if (difference.empty()) return testing::AssertionSuccess();
  fs::create_directories(kept.parent_path(), ignored);
  WriteIndexedPng(kept.string(), actual.pixels.data(), kScreenWidth, kScreenHeight);
  return testing::AssertionFailure()
         << reference << ", " << difference << "; kept as " << kept.string();
}
