// The stroked small font: loads LITT.CHR (see small_font_format.md) into fixed
// static storage and draws its strokes as 1-pixel lines.
#include "platform/graphics/small_font.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/files/system_file.h"
#include "platform/graphics/crc32.h"
#include "platform/graphics/line_walk.h"

namespace {

constexpr int kMinCode = 32;
constexpr int kMaxCode = 126;
constexpr int kMaxGlyphs = kMaxCode - kMinCode + 1;
constexpr int kMaxPoints = 4096;
constexpr int kMaxAdvance = 32;
constexpr int kMaxHeight = 16;
constexpr int kMinX = -8;
constexpr int kMaxX = 31;
constexpr int kHeaderSize = 12;
constexpr int kMaxFileSize = kHeaderSize + 2 * kMaxGlyphs + 3 * kMaxPoints + 4;
static_assert(kMaxFileSize == kSmallFontFileMax);
// Sizes beyond this would only draw off screen; the cap keeps the arithmetic small.
constexpr int kMaxSize = 64;
// Coordinates beyond this are far off screen; staying inside keeps all sums in int.
constexpr int kFar = 1 << 24;

struct Point {
  std::int8_t x;
  std::int8_t y;
  bool draw;
};

struct Glyph {
  std::uint8_t advance;
  std::uint8_t count;
  std::uint16_t start;
};

struct Font {
  bool loaded;
  int first;
  int last;
  Glyph glyphs[kMaxGlyphs];
  Point points[kMaxPoints];
};

Font small_font;
// One byte more than the largest valid file, so an oversized file is noticed.
std::uint8_t font_file[kMaxFileSize + 1];

// Reads a regular file only, and no more of it than a valid font can be: a
// pipe would keep the open or the read waiting, a device could be endless.
// Either is a damaged font.
int ReadFile(const char* path) {
  const int fd = OpenSystemDescriptor(path, SystemOpen::kReadWithoutWaiting);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileSize) {
    close(fd);
    return -1;
  }
  const int size = static_cast<int>(info.st_size);
  int total = 0;
  while (total < size) {
    const ssize_t got = read(fd, font_file + total, static_cast<std::size_t>(size - total));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<int>(got);
  }
  close(fd);
  return total == size ? total : -1;
}

// Fills small_font from the size bytes in font_file; small_font.loaded stays false.
bool Parse(int size) {
  const std::uint8_t* b = font_file;
  if (size < kHeaderSize + 2 + 4 || size > kMaxFileSize) return false;
  if (b[0] != 'R' || b[1] != 'S' || b[2] != 'F' || b[3] != 0x1A) return false;
  if (b[4] != 1) return false;
  const int first = b[5];
  const int last = b[6];
  const int height = b[7];
  const int baseline = b[8];
  if (first < kMinCode || last > kMaxCode || first > last) return false;
  if (height < 1 || height > kMaxHeight || baseline >= height || b[9] != 0) return false;
  const int total_points = b[10] | (b[11] << 8);
  if (total_points > kMaxPoints) return false;
  const int glyph_count = last - first + 1;
  const int points_at = kHeaderSize + 2 * glyph_count;
  const int crc_at = points_at + 3 * total_points;
  if (size != crc_at + 4) return false;
  const std::uint32_t stored = static_cast<std::uint32_t>(b[crc_at]) |
                               (static_cast<std::uint32_t>(b[crc_at + 1]) << 8) |
                               (static_cast<std::uint32_t>(b[crc_at + 2]) << 16) |
                               (static_cast<std::uint32_t>(b[crc_at + 3]) << 24);
  if (Crc32(b, static_cast<std::size_t>(crc_at)) != stored) return false;

  int next = 0;
  for (int g = 0; g < glyph_count; ++g) {
    const int advance = b[kHeaderSize + 2 * g];
    const int count = b[kHeaderSize + 2 * g + 1];
    if (advance > kMaxAdvance || count > total_points - next) return false;
    small_font.glyphs[g] = {static_cast<std::uint8_t>(advance), static_cast<std::uint8_t>(count),
                            static_cast<std::uint16_t>(next)};
    for (int p = next; p < next + count; ++p) {
      const std::uint8_t* q = b + points_at + 3 * p;
      const int op = q[0];
      const int x = static_cast<std::int8_t>(q[1]);
      const int y = static_cast<std::int8_t>(q[2]);
      if (op > 1 || (p == next && op != 0)) return false;
      if (x < kMinX || x > kMaxX || y < 0 || y >= height) return false;
      small_font.points[p] = {static_cast<std::int8_t>(x), static_cast<std::int8_t>(y), op == 1};
    }
    next += count;
  }
  if (next != total_points) return false;
  small_font.first = first;
  small_font.last = last;
  return true;
}

const Glyph* Find(char c) {
  const int code = static_cast<unsigned char>(c);
  if (!small_font.loaded || code < small_font.first || code > small_font.last) return nullptr;
  return &small_font.glyphs[code - small_font.first];
}

int ClampSize(int size) {
  return size < 1 ? 0 : (size > kMaxSize ? kMaxSize : size);
}

// floor((v * size + bias) / 4), exact for negatives too.
int ScaleBy(int v, int size, int bias) {
  const int n = v * size + bias;
  return n >= 0 ? n / 4 : -((-n + 3) / 4);
}

// Points round halves down: at size 3 that keeps a glyph's outer columns
// apart, which matters more to its shape than the centre column.
int ScalePoint(int v, int size) {
  return ScaleBy(v, size, 1);
}

// Advances round halves up, so the one-unit gap after each glyph survives.
int ScaleAdvance(int v, int size) {
  return ScaleBy(v, size, 2);
}

// A stroke leaves out its first point, (x0, y0), so a polyline does not plot
// its joints twice.
void Stroke(int x0, int y0, int x1, int y1, void (*plot)(int, int)) {
  bool first = true;
  WalkLine(x0, y0, x1, y1, [&](int x, int y) {
    if (!first) plot(x, y);
    first = false;
  });
}

}  // namespace

bool SmallFontLoad(const char* path) {
  small_font.loaded = false;
  if (path == nullptr) return false;
  const int size = ReadFile(path);
  if (size < 0 || !Parse(size)) return false;
  small_font.loaded = true;
  return true;
}

bool SmallFontLoaded() {
  return small_font.loaded;
}

void SmallFontUnload() {
  small_font.loaded = false;
}

void SmallFontDraw(int x, int y, std::string_view text, int size, void (*plot)(int x, int y)) {
  size = ClampSize(size);
  if (plot == nullptr || size == 0) return;
  if (x < -kFar || x > kFar || y < -kFar || y > kFar) return;
  int pen = x;
  for (char c : text) {
    if (pen > kFar) break;  // everything further right is off any screen
    const Glyph* g = Find(c);
    if (g == nullptr) continue;
    int px = 0;
    int py = 0;
    for (int i = g->start; i < g->start + g->count; ++i) {
      const Point& p = small_font.points[i];
      const int nx = pen + ScalePoint(p.x, size);
      const int ny = y + ScalePoint(p.y, size);
      if (p.draw) {
        Stroke(px, py, nx, ny, plot);
      } else {
        plot(nx, ny);  // a move marks its point: polylines start there, and a lone move is a dot
      }
      px = nx;
      py = ny;
    }
    pen += ScaleAdvance(g->advance, size);
  }
}

int SmallFontWidth(std::string_view text, int size) {
  size = ClampSize(size);
  int width = 0;
  for (char c : text) {
    if (const Glyph* g = Find(c)) width += ScaleAdvance(g->advance, size);
    if (width > kFar) return kFar;  // saturate rather than overflow on absurd text
  }
  return width;
}
