#include "platform/graph.h"

#include <algorithm>
#include <cstring>

#include "platform/files/dos_names.h"
#include "platform/graphics/default_font.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/line_walk.h"
#include "platform/graphics/picture_changes.h"
#include "platform/graphics/small_font.h"
#include "platform/program.h"
#include "platform/rect.h"
#include "platform/seam/host.h"
#include "platform/seam/service.h"

namespace {

constexpr int kMaxX = kScreenWidth - 1;
constexpr int kMaxY = kScreenHeight - 1;
constexpr int kDefaultGlyphSize = 8;

struct GraphState {
  bool initialised = false;
  uint8_t color = 15;
  uint8_t fill_color = 15;
  int16_t font = DefaultFont;
  int16_t size = 1;
  bool small_font_tried = false;
} graph;

uint8_t screen[kScreenHeight][kScreenWidth];

// The plane hardware keeps the low four bits of a colour.
uint8_t ColorIndex(int16_t color) {
  return static_cast<uint8_t>(color & 0x0F);
}

// Every operation that draws or sets a colour or style needs graphics first.
void RequireGraphics() {
  if (graph.initialised) return;
  // A console that cannot be written changes nothing: the program ends.
  (void)CurrentHost().ConsoleWrite("BGI Error: Graphics not initialized (use InitGraph)\n");
  Halt(1);
}

// Rectangles include both corners; what lies off the screen is dropped. The
// corners come from the shell's 16-bit ones, so they fit.
Rect Clip(int x1, int y1, int x2, int y2) {
  return RectOf(std::max(x1, 0), std::max(y1, 0), std::min(x2, kMaxX), std::min(y2, kMaxY));
}

// The caller clips.
void FillRows(const Rect& r, uint8_t color) {
  for (int y = r.y1; y <= r.y2; ++y) std::memset(&screen[y][r.x1], color, r.x2 - r.x1 + 1);
  NoteRowsWritten(r.y1, r.y2);
  NotePictureChanged();
}

bool OnScreen(int x, int y) {
  return x >= 0 && y >= 0 && x <= kMaxX && y <= kMaxY;
}

void Plot(int x, int y, uint8_t color) {
  if (!OnScreen(x, y)) return;
  screen[y][x] = color;
}

// The rows a text drew in, for a font whose glyphs reach where they will.
RowSpan text_rows;

void PlotInColor(int x, int y) {
  Plot(x, y, graph.color);
  text_rows.TakeIn(y, y);
}

void DrawLine(int x1, int y1, int x2, int y2, uint8_t color) {
  if (y1 == y2 || x1 == x2) {
    Rect r = Clip(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    if (!r.Empty()) FillRows(r, color);
    return;
  }
  // Other slopes are never drawn by the shell; a plain Bresenham walk serves them.
  WalkLine(x1, y1, x2, y2, [color](int x, int y) { Plot(x, y, color); });
  NoteRowsWritten(std::min(y1, y2), std::max(y1, y2));
  NotePictureChanged();
}

void DrawDefaultFontText(int x, int y, std::string_view text, int scale) {
  for (unsigned char c : text) {
    if (c >= 32 && c <= 126) {
      const uint8_t* rows = DefaultFontGlyphs[c - 32];
      for (int row = 0; row < kDefaultGlyphSize; ++row)
        for (int col = 0; col < kDefaultGlyphSize; ++col)
          if (rows[row] & (0x80 >> col))
            for (int sy = 0; sy < scale; ++sy)
              for (int sx = 0; sx < scale; ++sx)
                Plot(x + col * scale + sx, y + row * scale + sy, graph.color);
    }
    x += kDefaultGlyphSize * scale;
  }
}

}  // namespace

const uint8_t* Framebuffer() {
  return &screen[0][0];
}

void InitGraph(int16_t& driver, int16_t /*mode*/, std::string_view /*path*/) {
  // The VGA driver is built in: there is no driver file to look for.
  if (!CurrentHost().OpenDisplay()) {
    driver = -2;  // no adapter found
    return;
  }
  driver = 9;  // VGA, in its 640x480 16-colour mode
  graph = GraphState{};
  graph.initialised = true;
  std::memset(screen, 0, sizeof screen);
  NoteRowsWritten(0, kMaxY);
  ServiceReset();
  NotePictureChanged();
}

void CloseGraph() {
  if (!graph.initialised) return;
  graph.initialised = false;
  SmallFontUnload();
  CurrentHost().CloseDisplay();
}

int16_t GetMaxX() {
  return kMaxX;
}
int16_t GetMaxY() {
  return kMaxY;
}

void SetColor(int16_t color) {
  RequireGraphics();
  graph.color = ColorIndex(color);
}

void SetFillStyle(int16_t /*pattern*/, int16_t color) {
  // Only solid fills are ever asked for.
  RequireGraphics();
  graph.fill_color = ColorIndex(color);
}

void SetTextStyle(int16_t font, int16_t /*direction*/, int16_t size) {
  RequireGraphics();
  if (font == SmallFont && !SmallFontLoaded() && !graph.small_font_tried) {
    graph.small_font_tried = true;
    char path[kDosNameMax];
    if (FindDosName("LITT.CHR", path)) SmallFontLoad(path);
  }
  if (font == SmallFont && !SmallFontLoaded()) {
    // Without the font file all text comes out in the 8x8 font.
    font = DefaultFont;
    size = 1;
  }
  graph.font = font;
  graph.size = size < 1 ? 1 : size;
}

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  RequireGraphics();
  Rect r = Clip(x1, y1, x2, y2);
  if (!r.Empty()) FillRows(r, graph.fill_color);
}

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  RequireGraphics();
  DrawLine(x1, y1, x2, y2, graph.color);
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  RequireGraphics();
  DrawLine(x1, y1, x2, y1, graph.color);
  DrawLine(x1, y2, x2, y2, graph.color);
  DrawLine(x1, y1, x1, y2, graph.color);
  DrawLine(x2, y1, x2, y2, graph.color);
}

void PutPixel(int16_t x, int16_t y, int16_t color) {
  RequireGraphics();
  Plot(x, y, ColorIndex(color));
  NoteRowsWritten(y, y);
  NotePictureChanged();
}

int16_t GetPixel(int16_t x, int16_t y) {
  RequireGraphics();
  if (!OnScreen(x, y)) return 0;
  return screen[y][x];
}

void OutTextXY(int16_t x, int16_t y, std::string_view text) {
  RequireGraphics();
  if (graph.font == SmallFont) {
    text_rows = RowSpan{};
    SmallFontDraw(x, y, text, graph.size, PlotInColor);
    NoteRowsWritten(text_rows.top, text_rows.bottom);
  } else {
    DrawDefaultFontText(x, y, text, graph.size);
    NoteRowsWritten(y, y + kDefaultGlyphSize * graph.size - 1);
  }
  NotePictureChanged();
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* buffer) {
  RequireGraphics();
  const int width = std::max(x2 - x1 + 1, 0), height = std::max(y2 - y1 + 1, 0);
  auto* bytes = static_cast<uint8_t*>(buffer);
  const uint16_t size[2] = {static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
  std::memcpy(bytes, size, sizeof size);
  uint8_t* pixels = bytes + sizeof size;
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      const int x = x1 + col, y = y1 + row;
      pixels[row * width + col] = OnScreen(x, y) ? screen[y][x] : 0;
    }
}

void PutImage(int16_t x, int16_t y, const void* buffer, int16_t /*mode*/) {
  // Only NormalPut is used: the saved pixels replace the screen's.
  RequireGraphics();
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  uint16_t size[2];
  std::memcpy(size, bytes, sizeof size);
  const uint8_t* pixels = bytes + sizeof size;
  for (int row = 0; row < size[1]; ++row)
    for (int col = 0; col < size[0]; ++col) Plot(x + col, y + row, pixels[row * size[0] + col]);
  NoteRowsWritten(y, y + size[1] - 1);
  NotePictureChanged();
}
