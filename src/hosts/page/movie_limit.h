// The longest movie the page keeps while it records, in bytes. The movie
// grows in the module's memory, and this keeps it well within what a
// phone's browser gives a page (web/CMakeLists.txt); an hour of a hand's
// circles makes some 14 MiB (tests/page_movie_test.cpp).
#pragma once

#include <cstddef>

inline constexpr std::size_t kLongestPageMovieBytes = std::size_t{96} << 20;
