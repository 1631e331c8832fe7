// The small stroked font: LITT.CHR as the build writes it loads, damaged files
// never do, and the labels the shell draws fit the boxes they are drawn in.
#include "platform/graphics/small_font.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/crc32.h"
#include "test_files.h"

#ifndef ROVOS_LITT_CHR
#error "ROVOS_LITT_CHR must name the LITT.CHR written by make_small_font"
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// Records plotted pixels into a 640x480 screen; plots off screen are counted, not stored.
class Canvas {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  // SmallFontDraw takes a plain function without any context, so Plot finds its canvas through a
  // static pointer. The newest canvas gets the plots, whichever one Draw is called on: finish
  // drawing on one before making the next.
  Canvas() : pixels_(kWidth * kHeight, 0) { current_ = this; }
  ~Canvas() { current_ = nullptr; }

  static void Plot(int x, int y) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) {
      ++current_->off_screen_;
      return;
    }
    current_->pixels_[static_cast<std::size_t>(y) * kWidth + x] = 1;
  }

  void Draw(int x, int y, std::string_view text, int size) {
    SmallFontDraw(x, y, text, size, &Canvas::Plot);
  }

  // Does not check its arguments: they must lie on the screen, as an x past the right edge would
  // read from the next row.
  bool At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * kWidth + x] != 0; }
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
  int OffScreen() const { return off_screen_; }

  struct Box {
    int count = 0;
    // The edges start beyond the opposite sides, so the first pixel found sets all four. With no
    // pixel they stay there, and such a box passes most tests of the form "not beyond", so look at
    // count first.
    int left = Canvas::kWidth, right = -1, top = Canvas::kHeight, bottom = -1;
  };
  Box Bounds() const {
    Box b;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (!At(x, y)) continue;
        ++b.count;
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
    }
    return b;
  }

 private:
  static inline Canvas* current_ = nullptr;
  std::vector<std::uint8_t> pixels_;
  int off_screen_ = 0;
};

// Turns the characters into unsigned bytes, so that values from 128 up compare and shift as such.
Bytes ReadAll(const char* path) {
  const std::string bytes = ReadFile(path);
  return Bytes(bytes.begin(), bytes.end());
}

std::string WriteTemp(const std::string& name, const Bytes& bytes) {
  // CTest runs tests side by side, each in a process of its own.
  std::string path =
      ::testing::TempDir() + "small_font_test_" + std::to_string(getpid()) + "_" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return path;
}

// The file is removed as soon as the load returns. Tests draw with the font after that, so a
// loaded font must not depend on its file.
bool LoadBytes(const Bytes& bytes) {
  const std::string path = WriteTemp("font.chr", bytes);
  const bool loaded = SmallFontLoad(path.c_str());
  std::remove(path.c_str());
  return loaded;
}

// Rewrites the trailing checksum so only the structural checks can reject the file.
void Reseal(Bytes& b) {
  // A shorter file has no room for a checksum, and the size less 4 would wrap round to a huge
  // number.
  if (b.size() < 4) return;
  const std::uint32_t crc = Crc32(b.data(), b.size() - 4);
  // Lowest byte first: a checksum of 0x12345678 is stored as 78 56 34 12.
  for (int k = 0; k < 4; ++k)
    b[b.size() - 4 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(crc >> (8 * k));
}

// Offsets in the shipped file: a 12-byte header, then two table bytes per
// character 32..126, then three bytes per point.
constexpr std::size_t kTable = 12;
// 95 characters with two bytes each after the header: 12 + 190 = 202.
constexpr std::size_t kPoints = kTable + 2 * 95;
constexpr std::size_t TableEntry(char c) {
  // For 'A', code 65, this is 12 + 2 * 33 = 78. The advance of the character stands there.
  return kTable + 2 * static_cast<std::size_t>(c - 32);
}

// Gives each test its own copy of the shipped file to damage. The loaded font belongs to the
// module, not to the fixture, so it is unloaded after each test and cannot reach the next.
class SmallFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    good_ = ReadAll(ROVOS_LITT_CHR);
    // The tests index into the header, the tables and the points without checking the size again,
    // so a file that is missing or too short stops them here.
    ASSERT_GT(good_.size(), kPoints) << ROVOS_LITT_CHR;
  }
  void TearDown() override { SmallFontUnload(); }

  // Asks in three ways whether a font is left: the flag, the width and the pixels drawn. A load
  // that fails half way could clear one and leave another.
  void ExpectNoFont(const std::string& why) {
    EXPECT_FALSE(SmallFontLoaded()) << why;
    EXPECT_EQ(SmallFontWidth("Hlavna ponuka", 4), 0) << why;
    plots_ = 0;
    // A lambda that captures nothing turns into the plain function that is wanted here, which is
    // why the counter is static and has to be set to zero before each use.
    SmallFontDraw(10, 10, "Hlavna ponuka", 4, [](int, int) { ++plots_; });
    EXPECT_EQ(plots_, 0) << why;
  }

  static inline int plots_ = 0;

  Bytes good_;
};

TEST_F(SmallFontTest, GeneratedFileLoads) {
  // Unloading with nothing loaded is allowed, and the test starts from a known state.
  SmallFontUnload();
  EXPECT_FALSE(SmallFontLoaded());
  EXPECT_EQ(SmallFontWidth("A", 4), 0);
  ASSERT_TRUE(SmallFontLoad(ROVOS_LITT_CHR));
  EXPECT_TRUE(SmallFontLoaded());
  EXPECT_GT(SmallFontWidth("A", 4), 0);
  SmallFontUnload();
  EXPECT_FALSE(SmallFontLoaded());
  EXPECT_EQ(SmallFontWidth("A", 4), 0);
}

TEST_F(SmallFontTest, RejectsMissingTruncatedAndDamagedFiles) {
  EXPECT_FALSE(SmallFontLoad(nullptr));
  EXPECT_FALSE(SmallFontLoad((::testing::TempDir() + "no_such_dir/LITT.CHR").c_str()));
  ExpectNoFont("missing file");

  struct Case {
    std::string name;
    Bytes bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  // The lengths fall on the borders of the format: within the header, the header alone, the header
  // with its tables but no points, half the file, all but the checksum and all but the last byte.
  for (std::size_t len : {std::size_t{1}, std::size_t{4}, std::size_t{11}, std::size_t{12}, kPoints,
                          good_.size() / 2, good_.size() - 4, good_.size() - 1}) {
    cases.push_back({"truncated to " + std::to_string(len),
                     Bytes(good_.begin(), good_.begin() + static_cast<long>(len))});
  }
  Bytes longer = good_;
  longer.push_back(0);
  cases.push_back({"one byte appended", longer});
  Bytes huge = good_;
  huge.resize(64 * 1024, 0);
  cases.push_back({"padded to 64 KiB", huge});
  for (const char* magic : {"RSF\x1B", "rsf\x1A", "\0\0\0\0"}) {
    Bytes b = good_;
    // Four bytes are copied by count, since one of these is all zeros and would be empty if read
    // as a C string.
    std::copy(magic, magic + 4, b.begin());
    cases.push_back({"magic " + std::string(magic, 4), b});
  }
  // A single flipped bit anywhere, checksum included, must be caught.
  for (std::size_t i = 0; i < good_.size(); ++i) {
    Bytes b = good_;
    // The bit moves on with the byte: 0x01 in byte 0, 0x80 in byte 7, 0x01 again in byte 8. That
    // makes one case for each byte of the file, not for each bit.
    b[i] ^= static_cast<std::uint8_t>(1u << (i % 8));
    cases.push_back({"bit flipped in byte " + std::to_string(i), b});
  }

  for (const Case& c : cases) {
    // A good font is loaded anew for each case; otherwise finding no font after the failed load
    // would prove nothing.
    ASSERT_TRUE(SmallFontLoad(ROVOS_LITT_CHR));
    EXPECT_FALSE(LoadBytes(c.bytes)) << c.name;
    ExpectNoFont(c.name);  // a failed load also drops the font loaded before it
  }
}

// Only a regular file is a font: a pipe is refused without waiting for a
// writer, an endless device without reading it. Both under the test
// runner's time limit.
TEST_F(SmallFontTest, RejectsPipesAndDevicesAtOnce) {
  const std::string pipe = WriteTemp("pipe.chr", {});
  // WriteTemp is used for its unique name only. The file it leaves has to go, since mkfifo, like
  // symlink below, fails on a name already taken.
  std::remove(pipe.c_str());
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string link = WriteTemp("zero.chr", {});
  std::remove(link.c_str());
  ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
  // The link shows that what counts is the file a path leads to, not the entry it names.
  for (const std::string& path : {pipe, link, std::string("/dev/zero")}) {
    ASSERT_TRUE(SmallFontLoad(ROVOS_LITT_CHR));
    EXPECT_FALSE(SmallFontLoad(path.c_str())) << path;
    ExpectNoFont(path);
  }
  std::remove(pipe.c_str());
  std::remove(link.c_str());
}

TEST_F(SmallFontTest, RejectsBadContentEvenWithAValidChecksum) {
  struct Case {
    const char* name;
    std::size_t offset;
    std::uint8_t value;
  };
  // A point is three bytes: the opcode, x and y. Offset 3 from here is thus the opcode of the
  // second point.
  const std::size_t first_point = kPoints;  // the first point of '!' (the space has none)
  // Each case changes a single byte, mostly to the first value outside its range, so the limits
  // are tested and not just wild values. Negative coordinates are stored as bytes: -9 is written
  // as 247.
  const Case cases[] = {
      {"version 2", 4, 2},
      {"first character below 32", 5, 31},
      {"last character above 126", 6, 127},
      {"last before first", 6, 31},
      {"zero height", 7, 0},
      {"height above 16", 7, 17},
      {"baseline at the height", 8, 12},
      {"unknown flags", 9, 1},
      {"point count off by one", 10, static_cast<std::uint8_t>(good_[10] + 1)},
      {"point count huge", 11, 0xFF},
      {"advance above 32", TableEntry('A'), 33},
      {"glyph points past the end", TableEntry('~') + 1, 0xFF},
      {"glyph starts with a draw", first_point, 1},
      {"unknown opcode", first_point + 3, 2},
      {"x left of -8", first_point + 1, static_cast<std::uint8_t>(-9)},
      {"x right of 31", first_point + 1, 32},
      {"y above the box", first_point + 2, static_cast<std::uint8_t>(-1)},
      {"y below the box", first_point + 2, 12},
  };
  for (const Case& c : cases) {
    Bytes b = good_;
    // The byte must lie before the checksum, as Reseal would write over it otherwise. The next
    // check makes sure the value really changes: with the same value the file would still be the
    // good one.
    ASSERT_LT(c.offset, b.size() - 4) << c.name;
    ASSERT_NE(b[c.offset], c.value) << c.name;
    b[c.offset] = c.value;
    Reseal(b);
    EXPECT_FALSE(LoadBytes(b)) << c.name;
    ExpectNoFont(c.name);
  }
  // The resealing itself is sound: an unchanged, resealed file still loads.
  Bytes same = good_;
  // Were Reseal to compute something else than the font's own checksum, every case above would be
  // refused for that alone and the checks of the content would not be reached.
  Reseal(same);
  EXPECT_EQ(same, good_);
}

TEST_F(SmallFontTest, SurvivesRandomDamage) {
  // The seed is fixed and this generator gives the same numbers everywhere, so the round named in
  // a failure can be run again.
  std::mt19937 rng(1234);
  const std::string all = [] {
    std::string s;
    for (int c = 0; c < 256; ++c) s.push_back(static_cast<char>(c));
    return s;
  }();
  // What remains without the checksum, the header and the tables, at three bytes a point.
  const std::size_t point_count = (good_.size() - 4 - kPoints) / 3;
  int loaded = 0;
  for (int round = 0; round < 300; ++round) {
    Bytes b = good_;
    const int edits = 1 + static_cast<int>(rng() % 8);
    // Rounds 3, 7, 11 and so on. They are all odd, so the resealing below always reaches them.
    if (round % 4 == 3) {
      // Plausible strokes: opcodes and coordinates in range, so many of these load.
      for (int e = 0; e < edits; ++e) {
        const std::size_t at = kPoints + 3 * (rng() % point_count);
        b[at] = static_cast<std::uint8_t>(rng() % 2);
        // 0 to 39 less 8 gives -8 to 31, the whole range allowed for x; y below runs from 0 to 11,
        // the rows of the glyph box.
        b[at + 1] = static_cast<std::uint8_t>(static_cast<int>(rng() % 40) - 8);
        b[at + 2] = static_cast<std::uint8_t>(rng() % 12);
      }
    } else {
      for (int e = 0; e < edits; ++e) b[rng() % (b.size() - 4)] = static_cast<std::uint8_t>(rng());
      // The new length may be anything from nothing to one byte short, so a cut can fall in the
      // header, the tables or the points.
      if (round % 3 == 0) b.resize(rng() % b.size());
    }
    // Even rounds keep the old checksum and so test that it catches the damage.
    if (round % 2 == 1) Reseal(b);  // get past the checksum to the structural checks
    if (!LoadBytes(b)) {
      ExpectNoFont("random damage " + std::to_string(round));
      continue;
    }
    ++loaded;
    // Whatever loads stays near its text box: x -8..31, y within 16 rows, per glyph.
    Canvas canvas;
    canvas.Draw(100, 100, all, 4);
    const Canvas::Box box = canvas.Bounds();
    if (box.count > 0) {
      // No right edge is checked, since the pen moves on with each character and the end depends
      // on the damaged advances.
      EXPECT_GE(box.left, 100 - 8);
      EXPECT_GE(box.top, 100);
      EXPECT_LT(box.bottom, 100 + 16);
    }
    EXPECT_GE(SmallFontWidth(all, 4), 0);
  }
  // Without this the test would also pass if every damaged file were refused, and the drawing
  // would go untested.
  EXPECT_GT(loaded, 0) << "no damaged font got as far as drawing";
}

// For tests that only draw: the shipped font is loaded before each one, and a failed load stops
// the test before its body.
class SmallFontDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SmallFontLoad(ROVOS_LITT_CHR)); }
  void TearDown() override { SmallFontUnload(); }
};

TEST_F(SmallFontDrawTest, LabelsFitTheirBoxes) {
  struct Case {
    const char* text;
    int size;
    int x;
    int last_x;  // rightmost column the text may set
    int rows;    // rows from y the text may use
  };
  constexpr int kButton = 200;  // left edge of a 46-wide button, label at +5
  const Case cases[] = {
      {"Vypnut R.O.V. OS", 4, 8, 121, 14},    {"Hlavna ponuka", 4, 42, 119, 14},
      {"21.12.2026", 4, 575, 630, 14},        {"Nastavit datum", 4, 544, 625, 14},
      {"tyrkysova", 4, 259, 318, 14},         {"Zrusit", 4, kButton + 5, kButton + 44, 14},
      {"Farba plochy", 4, 300, 300 + 79, 14}, {"R.O.V.", 3, 24, 45, 12},
  };
  const int y = 100;
  for (const Case& c : cases) {
    Canvas canvas;
    canvas.Draw(c.x, y, c.text, c.size);
    const Canvas::Box box = canvas.Bounds();
    // Must come first and stop the test: an empty box has its left at 640 and its right at -1, and
    // would pass every check below.
    ASSERT_GT(box.count, 0) << c.text;
    EXPECT_GE(box.left, c.x) << c.text;
    EXPECT_LE(box.right, c.last_x) << c.text;
    EXPECT_GE(box.top, y) << c.text;
    EXPECT_LT(box.bottom, y + c.rows) << c.text;
    // The box knows only pixels on the screen, so a stroke that left it would show up here alone.
    EXPECT_EQ(canvas.OffScreen(), 0) << c.text;
  }
}

TEST_F(SmallFontDrawTest, EveryPrintableGlyphSitsInItsBox) {
  const int x = 50;
  const int y = 60;
  // Stays at -1 until the loop comes to H, so the check after the loop fails if that glyph was
  // never measured.
  int cap_top = -1;
  for (int code = 32; code <= 126; ++code) {
    const std::string text(1, static_cast<char>(code));
    const int advance = SmallFontWidth(text, 4);
    EXPECT_GE(advance, 2) << text;
    EXPECT_LE(advance, 8) << text;
    Canvas canvas;
    canvas.Draw(x, y, text, 4);
    const Canvas::Box box = canvas.Bounds();
    if (code == ' ') {
      EXPECT_EQ(box.count, 0);
      continue;
    }
    ASSERT_GT(box.count, 0) << text;
    EXPECT_GE(box.left, x) << text;
    // The last column of the advance stays empty. With an advance of 5 at x = 50 the glyph may use
    // 50 to 53, 54 is the gap and the next one starts at 55.
    EXPECT_LE(box.right, x + advance - 2) << text << " leaves no gap before the next glyph";
    EXPECT_GE(box.top, y) << text;
    EXPECT_LE(box.bottom - y + 1, 12) << text << " is taller than the glyph box";
    if (code == 'H') cap_top = box.top - y;
  }
  // Capitals start below the top so text drawn at a menu entry's top row is not cramped.
  EXPECT_GE(cap_top, 1);
  EXPECT_LE(cap_top, 2);
}

TEST_F(SmallFontDrawTest, GlyphsAreDistinctAtNativeSize) {
  std::vector<std::pair<char, std::vector<bool>>> seen;
  // Starts after the space, which has no pixels. Each glyph is compared with all those before it,
  // so every pair is looked at once.
  for (int code = 33; code <= 126; ++code) {
    Canvas canvas;
    // Drawn at (8, 8), so that strokes reaching left of the pen or above it would still fall
    // inside the cell.
    canvas.Draw(8, 8, std::string(1, static_cast<char>(code)), 4);
    std::vector<bool> cell;  // a 24x24 cell holds any glyph drawn at (8, 8)
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) cell.push_back(canvas.At(x, y));
    }
    for (const auto& [other, pixels] : seen) {
      EXPECT_NE(pixels, cell) << static_cast<char>(code) << " looks like " << other;
    }
    seen.emplace_back(static_cast<char>(code), cell);
  }
}

TEST_F(SmallFontDrawTest, StrokesAreSinglePixelLinesWithBothEnds) {
  struct Case {
    const char* text;
    int size;
    int pixels;
    int width;   // columns set
    int height;  // rows set
  };
  // Coordinates scale by size / 4. The l spans rows 2 to 8, which is 7 pixels; at size 8 rows 4 to
  // 16, which is 13; at size 3 the 2 becomes 1.5 and is cut to 1 while 8 becomes 6, which leaves 6
  // rows. A line scaled up is longer but no thicker.
  const Case cases[] = {
      {"l", 4, 7, 1, 7},                       // rows 2..8
      {"-", 4, 3, 3, 1},                       // columns 0..2
      {"x", 4, 9, 5, 5},                       // two crossing diagonals share the centre
      {"l", 8, 13, 1, 13},                     // scaled up, still one pixel thick
      {"-", 8, 5, 5, 1},   {"l", 3, 6, 1, 6},  // rows 2..8 become 1..6
      {".", 4, 1, 1, 1},                       // a lone point is a dot
  };
  for (const Case& c : cases) {
    Canvas canvas;
    canvas.Draw(20, 20, c.text, c.size);
    const Canvas::Box box = canvas.Bounds();
    // Pixels are counted once however often they are plotted, so the x has 5 + 5 - 1 = 9.
    EXPECT_EQ(box.count, c.pixels) << c.text << " at size " << c.size;
    EXPECT_EQ(box.right - box.left + 1, c.width) << c.text << " at size " << c.size;
    EXPECT_EQ(box.bottom - box.top + 1, c.height) << c.text << " at size " << c.size;
  }
}

TEST_F(SmallFontDrawTest, PenAdvancesByTheWidthOfEachCharacter) {
  const char* texts[] = {"Hlavna ponuka", "info@rov-soft.sk", "640x480 - 16 farieb", "R.O.V."};
  for (int size : {3, 4, 8}) {
    for (const char* text : texts) {
      const std::string s(text);
      int sum = 0;
      Canvas pieces;
      for (char ch : s) {
        // Each character is placed by hand where the widths so far put the pen. The whole string
        // drawn in one call must then match pixel for pixel, not only in width.
        pieces.Draw(10 + sum, 30, std::string(1, ch), size);
        sum += SmallFontWidth(std::string(1, ch), size);
      }
      EXPECT_EQ(SmallFontWidth(s, size), sum) << s << " at size " << size;
      // Made only now that the pieces are drawn, as from here on the plots go to this canvas.
      Canvas whole;
      whole.Draw(10, 30, s, size);
      EXPECT_EQ(whole.Pixels(), pieces.Pixels()) << s << " at size " << size;
    }
  }
  // Size 3 is three quarters of size 4, rounded per glyph.
  EXPECT_LT(SmallFontWidth("Hlavna ponuka", 3), SmallFontWidth("Hlavna ponuka", 4));
  // Doubling the size brings no rounding, so the width doubles exactly. At size 3 each glyph is
  // rounded by itself and the sum need not be three quarters, hence the looser check above.
  EXPECT_EQ(SmallFontWidth("Hlavna ponuka", 8), 2 * SmallFontWidth("Hlavna ponuka", 4));
}

TEST_F(SmallFontDrawTest, CharactersOutsidePrintableAsciiDrawNothing) {
  const std::string plain = "Zapisnik";
  // The length is given because the text holds a zero byte, at which a C string would end. The 15
  // bytes are the 8 letters of the plain text and 7 that must neither draw nor move the pen.
  const std::string noisy = std::string("\x01Zap\0is\tn\x7fik\x80\xff\x1f", 15);
  EXPECT_EQ(SmallFontWidth(noisy, 4), SmallFontWidth(plain, 4));
  Canvas a;
  a.Draw(5, 5, plain, 4);
  Canvas b;
  b.Draw(5, 5, noisy, 4);
  EXPECT_EQ(a.Pixels(), b.Pixels());
  // The last two bytes are one accented letter in UTF-8. The font goes by bytes, so each of them
  // counts as a character it does not have.
  EXPECT_EQ(SmallFontWidth(std::string("\x7f\x80\xc3\xa1", 4), 4), 0);
}

TEST_F(SmallFontDrawTest, ClipsThroughThePlotCallbackAndIgnoresBadSizes) {
  Canvas canvas;
  // The font does not clip: it hands points off the screen to the callback as well, and the
  // callback must check them. The two texts cross the top left and the bottom right corner, so
  // pixels fall on both sides.
  canvas.Draw(-30, -5, "Hlavna ponuka", 4);
  canvas.Draw(620, 475, "Hlavna ponuka", 4);
  EXPECT_GT(canvas.OffScreen(), 0);
  EXPECT_GT(canvas.Bounds().count, 0);

  // A size of zero or less is taken as nothing to draw, with a width of 0 to match, so a caller
  // that lays out by width sees the same.
  for (int size : {0, -4}) {
    Canvas none;
    none.Draw(10, 10, "Hlavna ponuka", size);
    EXPECT_EQ(none.Bounds().count, 0) << size;
    EXPECT_EQ(SmallFontWidth("Hlavna ponuka", size), 0) << size;
  }
  SmallFontDraw(10, 10, "Hlavna ponuka", 4, nullptr);  // no callback, no crash
}

}  // namespace
