/*
 * Turns bytes into one quoted word and back again. QuoteText writes into the caller's buffer and
 * allocates nothing, which suits a running recording; UnquoteText is the reader's side and also
 * takes characters that QuoteText would have escaped.
 */
#include "script/quoted_text.h"

namespace {

constexpr char kHex[] = "0123456789abcdef";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::size_t QuoteText(std::string_view bytes, char* out) {
  std::size_t n = 0;
  out[n++] = '"';
  for (const char c : bytes) {
    // Unsigned, so that bytes from 0x80 up compare as large numbers and their upper half indexes
    // kHex from 0 to 15.
    const auto byte = static_cast<unsigned char>(c);
    const char named = c == '\n' ? 'n' : c == '\r' ? 'r' : c == '\t' ? 't' : 0;
    if (named != 0 || c == '\\' || c == '"') {
      out[n++] = '\\';
      out[n++] = named != 0 ? named : c;
    } else if (byte <= ' ' || byte >= 0x7F || c == '#') {
      // Four characters for one byte, the worst case QuotedSize reckons with: '#' becomes \x23.
      out[n++] = '\\';
      out[n++] = 'x';
      out[n++] = kHex[byte >> 4];
      out[n++] = kHex[byte & 15];
    } else {
      out[n++] = c;
    }
  }
  out[n++] = '"';
  return n;
}

// When it returns false, bytes may hold the part decoded so far.
bool UnquoteText(std::string_view word, std::string& bytes) {
  bytes.clear();
  if (word.size() < 2 || word.front() != '"' || word.back() != '"') return false;
  word = word.substr(1, word.size() - 2);
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (c == '"') return false;
    if (c != '\\') {
      bytes += c;
      continue;
    }
    // A backslash at the very end has escaped the closing quote, so the word is not complete.
    if (++i == word.size()) return false;
    switch (word[i]) {
      case 'n':
        bytes += '\n';
        break;
      case 'r':
        bytes += '\r';
        break;
      case 't':
        bytes += '\t';
        break;
      case '\\':
      case '"':
        bytes += word[i];
        break;
      case 'x': {
        // Both digits must lie inside the word; i stands on the x here.
        if (i + 2 >= word.size()) return false;
        const int high = HexDigit(word[i + 1]), low = HexDigit(word[i + 2]);
        if (high < 0 || low < 0) return false;
        bytes += static_cast<char>(high << 4 | low);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}
