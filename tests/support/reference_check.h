// A screen a test saw against a reference picture of the repository, colour
// index for colour index, with no tolerance.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "shell_harness.h"

inline constexpr Rect kWholeScreen = {0, 0, 639, 479};

// Whether the area of the picture equals the same area of the reference: a
// 640x480 indexed PNG named by its path in the repository, a picture of
// docs/pictures/ or one of the tests' own in tests/reference/. On a mismatch
// the message names the first differing pixel, and what the reference would have
// to be (itself with the area as seen; the whole picture when there is none)
// is kept as PATH-actual.png under build/tests/actual/: `make pictures`
// renews tests/reference/ from there.
testing::AssertionResult MatchesReference(const Picture& picture, const std::string& reference,
                                          const Rect& area = kWholeScreen);
