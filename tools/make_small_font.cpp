// Writes LITT.CHR, the small stroked font (format: src/platform/graphics/small_font_format.md).
// Usage: make_small_font OUTPUT_PATH
//
// Each glyph below is its pen advance and a list of polylines separated by '|';
// a polyline is "x,y" points joined by 1-pixel lines. The grid is the text box
// at size 4: x from the glyph's left edge, y down from the top of the box.
//   row 2  top of capitals, digits and ascenders
//   row 4  top of the x-height
//   row 8  baseline
//   row 10 bottom of descenders
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/crc32.h"

namespace {

// Turns a table of hand-written strokes into a binary font file. Build puts the glyphs in code
// order, ParseStrokes turns each one's text into move and draw points, and the header, the table
// of advances and counts, the points and a checksum are then joined in memory. The output file is
// opened only after all of this succeeds, so a mistake in the table leaves an existing file as it
// was. Errors go to stderr through Fail, and main turns them into the exit code.
struct GlyphSource {
  char ch;
  // Counted in grid columns, blank space included: 'A' draws in columns 0 to 4 and advances 6,
  // which leaves one column free.
  int advance;
  const char* strokes;
};

// Both ends are included, and Build demands exactly one glyph for each code between them, so
// widening the range means adding glyphs too.
constexpr int kFirst = 32;
constexpr int kLast = 126;
// Valid rows are 0 to 11; ParseStrokes refuses a point outside them.
constexpr int kHeight = 12;
constexpr int kBaseline = 8;

// clang-format off
constexpr GlyphSource kGlyphs[] = {
  {' ', 3, ""},
  {'!', 2, "0,2 0,6 | 0,8"},
  {'"', 4, "0,2 0,3 | 2,2 2,3"},
  {'#', 6, "1,3 1,7 | 3,3 3,7 | 0,4 4,4 | 0,6 4,6"},
  {'$', 6, "4,3 1,3 0,4 1,5 3,5 4,6 3,7 0,7 | 2,2 2,8"},
  {'%', 6, "0,2 1,2 1,3 0,3 0,2 | 4,2 0,8 | 3,7 4,7 4,8 3,8 3,7"},
  {'&', 6, "4,8 1,5 0,4 0,3 1,2 2,3 2,4 1,5 0,6 0,7 1,8 2,8 4,6"},
  {'\'', 2, "0,2 0,3"},
  {'(', 4, "2,1 1,2 0,3 0,8 1,9 2,10"},
  {')', 4, "0,1 1,2 2,3 2,8 1,9 0,10"},
  {'*', 6, "2,3 2,7 | 0,4 4,6 | 4,4 0,6"},
  {'+', 6, "2,3 2,7 | 0,5 4,5"},
  {',', 3, "1,8 1,9 0,10"},
  {'-', 4, "0,5 2,5"},
  {'.', 2, "0,8"},
  {'/', 5, "0,8 0,7 1,6 1,5 2,4 2,3 3,2"},

  {'0', 5, "1,2 2,2 3,3 3,7 2,8 1,8 0,7 0,3 1,2"},
  {'1', 5, "0,4 2,2 2,8 | 1,8 3,8"},
  {'2', 5, "0,3 1,2 2,2 3,3 3,4 0,7 0,8 3,8"},
  {'3', 5, "0,3 1,2 2,2 3,3 3,4 2,5 1,5 | 2,5 3,6 3,7 2,8 1,8 0,7"},
  {'4', 5, "2,8 2,2 0,4 0,6 3,6"},
  {'5', 5, "3,2 0,2 0,5 2,5 3,6 3,7 2,8 0,8"},
  {'6', 5, "3,3 2,2 1,2 0,3 0,7 1,8 2,8 3,7 3,6 2,5 0,5"},
  {'7', 5, "0,2 3,2 3,3 1,5 1,8"},
  {'8', 5, "1,2 2,2 3,3 2,4 1,4 0,3 1,2 | 1,4 0,5 0,7 1,8 2,8 3,7 3,5 2,4"},
  {'9', 5, "0,7 1,8 2,8 3,7 3,3 2,2 1,2 0,3 0,4 1,5 3,5"},

  {':', 2, "0,5 | 0,8"},
  {';', 3, "1,5 | 1,8 1,9 0,10"},
  {'<', 5, "3,2 0,5 3,8"},
  {'=', 5, "0,4 3,4 | 0,6 3,6"},
  {'>', 5, "0,2 3,5 0,8"},
  {'?', 5, "0,3 1,2 2,2 3,3 3,4 2,5 2,6 | 2,8"},
  {'@', 7, "5,4 3,4 2,5 3,6 5,6 5,3 4,2 1,2 0,3 0,7 1,8 4,8"},

  {'A', 6, "0,8 0,4 2,2 4,4 4,8 | 0,6 4,6"},
  {'B', 6, "0,2 3,2 4,3 4,4 3,5 0,5 | 3,5 4,6 4,7 3,8 0,8 0,2"},
  {'C', 6, "4,3 3,2 1,2 0,3 0,7 1,8 3,8 4,7"},
  {'D', 6, "0,2 3,2 4,3 4,7 3,8 0,8 0,2"},
  {'E', 5, "3,2 0,2 0,8 3,8 | 0,5 2,5"},
  {'F', 5, "3,2 0,2 0,8 | 0,5 2,5"},
  {'G', 6, "4,3 3,2 1,2 0,3 0,7 1,8 3,8 4,7 4,5 2,5"},
  {'H', 6, "0,2 0,8 | 4,2 4,8 | 0,5 4,5"},
  {'I', 4, "0,2 2,2 | 1,2 1,8 | 0,8 2,8"},
  {'J', 5, "3,2 3,7 2,8 1,8 0,7"},
  {'K', 6, "0,2 0,8 | 0,5 1,5 4,2 | 1,5 4,8"},
  {'L', 5, "0,2 0,8 3,8"},
  {'M', 8, "0,8 0,2 3,5 6,2 6,8"},
  {'N', 6, "0,8 0,2 4,8 4,2"},
  {'O', 6, "1,2 3,2 4,3 4,7 3,8 1,8 0,7 0,3 1,2"},
  {'P', 6, "0,8 0,2 3,2 4,3 4,4 3,5 0,5"},
  {'Q', 6, "1,2 3,2 4,3 4,7 3,8 1,8 0,7 0,3 1,2 | 2,6 4,8"},
  {'R', 6, "0,8 0,2 3,2 4,3 4,4 3,5 0,5 | 2,6 4,8"},
  {'S', 6, "4,3 3,2 1,2 0,3 0,4 1,5 3,5 4,6 4,7 3,8 1,8 0,7"},
  {'T', 6, "0,2 4,2 | 2,2 2,8"},
  {'U', 6, "0,2 0,7 1,8 3,8 4,7 4,2"},
  {'V', 6, "0,2 0,5 1,6 1,7 2,8 3,7 3,6 4,5 4,2"},
  {'W', 8, "0,2 0,7 1,8 2,8 3,7 4,8 5,8 6,7 6,2 | 3,4 3,7"},
  {'X', 6, "0,2 0,3 4,7 4,8 | 4,2 4,3 0,7 0,8"},
  {'Y', 6, "0,2 0,3 2,5 2,8 | 4,2 4,3 2,5"},
  {'Z', 6, "0,2 4,2 4,3 0,7 0,8 4,8"},

  {'[', 4, "2,1 0,1 0,10 2,10"},
  {'\\', 5, "0,2 0,3 1,4 1,5 2,6 2,7 3,8"},
  {']', 4, "0,1 2,1 2,10 0,10"},
  {'^', 6, "0,4 2,2 4,4"},
  {'_', 6, "0,9 4,9"},
  {'`', 3, "0,2 1,3"},

  {'a', 5, "0,4 2,4 3,5 3,8 1,8 0,7 1,6 3,6"},
  {'b', 5, "0,2 0,8 2,8 3,7 3,5 2,4 0,4"},
  {'c', 5, "3,4 1,4 0,5 0,7 1,8 3,8"},
  {'d', 5, "3,2 3,8 1,8 0,7 0,5 1,4 3,4"},
  {'e', 5, "0,6 3,6 3,5 2,4 1,4 0,5 0,7 1,8 3,8"},
  {'f', 5, "1,8 1,3 2,2 3,2 | 0,4 2,4"},
  {'g', 5, "3,4 3,9 2,10 0,10 | 3,4 1,4 0,5 0,7 1,8 3,8"},
  {'h', 5, "0,2 0,8 | 0,5 1,4 2,4 3,5 3,8"},
  {'i', 2, "0,4 0,8 | 0,2"},
  {'j', 3, "1,4 1,9 0,10 | 1,2"},
  {'k', 5, "0,2 0,8 | 3,4 1,6 3,8"},
  {'l', 2, "0,2 0,8"},
  {'m', 6, "0,4 0,8 | 0,5 1,4 2,5 2,8 | 2,5 3,4 4,5 4,8"},
  {'n', 5, "0,4 0,8 | 0,5 1,4 2,4 3,5 3,8"},
  {'o', 5, "1,4 2,4 3,5 3,7 2,8 1,8 0,7 0,5 1,4"},
  {'p', 5, "0,4 0,10 | 0,4 2,4 3,5 3,7 2,8 0,8"},
  {'q', 5, "3,4 3,10 | 3,4 1,4 0,5 0,7 1,8 3,8"},
  {'r', 5, "0,4 0,8 | 0,6 2,4 3,4"},
  {'s', 5, "3,4 1,4 0,5 1,6 2,6 3,7 2,8 0,8"},
  {'t', 4, "1,2 1,7 2,8 | 0,4 2,4"},
  {'u', 5, "0,4 0,7 1,8 2,8 3,7 | 3,4 3,8"},
  {'v', 6, "0,4 0,5 1,6 1,7 2,8 3,7 3,6 4,5 4,4"},
  {'w', 6, "0,4 0,7 1,8 2,7 3,8 4,7 4,4 | 2,6 2,7"},
  {'x', 6, "0,4 4,8 | 4,4 0,8"},
  {'y', 5, "0,4 0,7 1,8 3,8 | 3,4 3,9 2,10 0,10"},
  {'z', 5, "0,4 3,4 3,5 0,8 3,8"},

  {'{', 4, "2,1 1,2 1,4 0,5 0,6 1,7 1,9 2,10"},
  {'|', 2, "0,1 0,10"},
  {'}', 4, "0,1 1,2 1,4 2,5 2,6 1,7 1,9 0,10"},
  {'~', 6, "0,5 1,4 2,5 3,5 4,4"},
};
// clang-format on

struct Point {
  // A polyline's first point is a move and the rest are draws.
  int op;  // 0 move, 1 draw
  int x;
  int y;
};

// Always returns false, so a caller can report and give up in one return statement.
bool Fail(const std::string& why) {
  std::fprintf(stderr, "make_small_font: %s\n", why.c_str());
  return false;
}

// Parses "x,y x,y | x,y ..." into move/draw points.
bool ParseStrokes(char ch, std::string_view text, std::vector<Point>& out) {
  std::size_t i = 0;
  // False at the start of a polyline, true once it has a point. It both chooses move or draw and
  // reveals empty polylines.
  bool pen_down = false;
  auto where = [ch] { return std::string("glyph '") + ch + "': "; };
  // Reads a number at i and leaves i just after it. It returns false when no digit is there,
  // though a minus sign may already have been passed; callers give up then.
  auto read_int = [&](int& value) {
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
      negative = true;
      ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    value = 0;
    // The limit keeps value from overflowing: "12345" stops at 1234 with the 5 unread, and the
    // missing comma or the grid check then refuses it.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 1000) {
      value = value * 10 + (text[i] - '0');
      ++i;
    }
    if (negative) value = -value;
    return true;
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ') {
      ++i;
    } else if (c == '|') {
      // Catches a '|' at the start and two in a row.
      if (!pen_down) return Fail(where() + "empty polyline");
      pen_down = false;
      ++i;
    } else {
      int x = 0;
      int y = 0;
      if (!read_int(x) || i >= text.size() || text[i] != ',') return Fail(where() + "expected x,");
      ++i;
      if (!read_int(y)) return Fail(where() + "expected y");
      // These bounds also make both coordinates fit the signed bytes Build writes.
      if (x < -8 || x > 31 || y < 0 || y >= kHeight) return Fail(where() + "point off the grid");
      // "0,2 0,6 | 0,8" gives move 0,2, draw 0,6, move 0,8; a lone point is thus a move with no
      // draw after it.
      out.push_back({pen_down ? 1 : 0, x, y});
      pen_down = true;
    }
  }
  // Empty text is allowed, as the space has no strokes. Text of blanks alone is refused here too.
  if (!text.empty() && !pen_down) return Fail(where() + "trailing '|'");
  return true;
}

// Low byte first; bits above the sixteenth are dropped, so callers must keep v below 65536.
void PutU16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Fills out only when the whole table is valid; on failure the message is already printed and out
// is untouched.
bool Build(std::vector<std::uint8_t>& out) {
  constexpr int kCount = kLast - kFirst + 1;
  // Starts as all null, which is how missing and doubled glyphs are told apart; 'A', code 65, goes
  // to slot 33. Because of it, the order of kGlyphs doesn't affect the output.
  std::array<const GlyphSource*, kCount> by_code{};
  for (const GlyphSource& g : kGlyphs) {
    // char may be signed, so a code above 127 is made positive before the range check.
    const int code = static_cast<unsigned char>(g.ch);
    if (code < kFirst || code > kLast) return Fail("glyph outside 32..126");
    if (by_code[code - kFirst] != nullptr) return Fail(std::string("glyph '") + g.ch + "' twice");
    if (g.advance < 0 || g.advance > 32)
      return Fail(std::string("glyph '") + g.ch + "': bad advance");
    by_code[code - kFirst] = &g;
  }

  std::vector<std::uint8_t> table;
  std::vector<Point> points;
  for (int c = 0; c < kCount; ++c) {
    const GlyphSource* g = by_code[c];
    if (g == nullptr) return Fail("missing glyph " + std::to_string(c + kFirst));
    // points gathers all glyphs in one list, so a glyph's own count is the growth since here.
    const std::size_t before = points.size();
    if (!ParseStrokes(g->ch, g->strokes, points)) return false;
    const std::size_t count = points.size() - before;
    // The count is stored in one byte.
    if (count > 255) return Fail(std::string("glyph '") + g->ch + "': too many points");
    // Two bytes a glyph, with no offset: a glyph's points start after the sum of the counts before
    // it, so table and points must keep the same order.
    table.push_back(static_cast<std::uint8_t>(g->advance));
    table.push_back(static_cast<std::uint8_t>(count));
  }
  if (points.size() > 4096) return Fail("too many points");

  // The header is 12 bytes with the point count; the 95 glyphs' table adds 190, so the points
  // start at byte 202, three bytes each.
  out = {'R', 'S', 'F', 0x1A, 1, kFirst, kLast, kHeight, kBaseline, 0};
  PutU16(out, static_cast<unsigned>(points.size()));
  out.insert(out.end(), table.begin(), table.end());
  for (const Point& p : points) {
    out.push_back(static_cast<std::uint8_t>(p.op));
    out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(p.x)));
    out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(p.y)));
  }
  // Taken before its own four bytes are added, so it covers everything ahead of them. They follow
  // low byte first.
  const std::uint32_t crc = Crc32(out.data(), out.size());
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>((crc >> (8 * k)) & 0xFF));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_small_font OUTPUT_PATH\n");
    return 2;
  }
  std::vector<std::uint8_t> bytes;
  if (!Build(bytes)) return 1;
  // Binary mode keeps Windows from putting a carriage return before each byte of value 10.
  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the condition so that it runs even after a short write; buffered bytes
  // may also fail to reach the disk only then.
  if (std::fclose(f) != 0 || !written) {
    std::fprintf(stderr, "make_small_font: cannot write %s\n", argv[1]);
    // A partly written font is removed rather than left to be taken for a whole one.
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
