// Bytes as one word of a script line: in double quotes, with \\, \", \n, \r,
// \t and \xHH for everything that is not a printable character, and for the
// space and '#', so that the word neither splits nor starts a comment.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most a word of n bytes can take, quotes included.
constexpr std::size_t QuotedSize(std::size_t n) {
  return 4 * n + 2;
}

// Writes the quoted word to out, which holds at least QuotedSize(bytes.size())
// characters; returns its length.
std::size_t QuoteText(std::string_view bytes, char* out);
// The bytes of a quoted word; false when it is not one.
bool UnquoteText(std::string_view word, std::string& bytes);
