/*
 * Builds a one-line note that names a file, then places and paints it as white text on a black box
 * over the window's pixels. The text is cut to its buffer first; its length sizes the box, and the
 * box's height later tells the drawing how large the glyphs are. Nothing is kept between calls.
 */
#include "hosts/window/host_note.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/graphics/default_font.h"
#include "platform/graphics/display.h"

namespace {

constexpr char kCut[] = "...";
constexpr char kIn[] = " in ";
constexpr int kGlyph = 8;
constexpr int kMargin = 4;

}  // namespace

void NoteNamingFile(char* out, std::size_t size, const char* prefix, const std::string& path,
                    const char* home, const std::string& folder_of_relative) {
  // A Windows path (C:\..., \\server\...) is absolute too, and a Windows
  // folder is joined with its own separator.
  const bool absolute = path.starts_with('/') || path.starts_with('\\') ||
                        (path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'));
  const bool windows_folder = folder_of_relative.find('\\') != std::string::npos;
  std::string full = path;
  if (!absolute && !folder_of_relative.empty())
    full.insert(0, folder_of_relative + (windows_folder ? '\\' : '/'));
  // The file's name first, so that a title cut short by the window manager
  // still shows it; its folder after it, without a separator of its own.
  const std::size_t last = full.find_last_of("/\\");
  const std::string name = last == std::string::npos ? full : full.substr(last + 1);
  // For "/a.gif" this leaves an empty folder and for "C:\a.gif" it leaves "C:", which is why the
  // separator is put back next.
  std::string folder = last == std::string::npos ? std::string() : full.substr(0, last);
  // The root, or a drive's: its separator is all of it.
  if (last != std::string::npos && (folder.empty() || folder.ends_with(':'))) folder += full[last];
  const std::size_t home_length = home != nullptr ? std::strlen(home) : 0;
  // The character after the match must end a folder name, or a home of /home/ann would also
  // shorten /home/anna. A home of "/" alone is left as it is.
  if (home_length > 1 && folder.starts_with(home) &&
      (folder.size() == home_length || folder[home_length] == '/'))
    folder.replace(0, home_length, "~");
  const std::size_t room = size - 1 - std::min(size - 1, std::strlen(prefix) + 1);
  // Both subtractions are held at zero, since an unsigned size would otherwise wrap round to a
  // huge room.
  const std::size_t folder_room = room - std::min(room, name.size() + sizeof kIn - 1);
  if (folder.size() > folder_room) {
    if (folder_room > sizeof kCut) {
      // The end is kept, from a whole UTF-8 character on.
      std::size_t from = folder.size() - (folder_room - (sizeof kCut - 1));
      while (from < folder.size() && (uint8_t(folder[from]) & 0xC0) == 0x80) ++from;
      folder.replace(0, from, kCut);
    } else {
      folder.clear();
    }
  }
  if (folder.empty())
    std::snprintf(out, size, "%s %s", prefix, name.c_str());
  else
    std::snprintf(out, size, "%s %s%s%s", prefix, name.c_str(), kIn, folder.c_str());
}

ChangedRect PlaceNoteBox(int width, int height, const PicturePlacement& at, std::size_t length) {
  const int scale = std::max(at.factor, 1);
  const int box_h = (kGlyph + 2 * kMargin) * scale;
  const int box_w = std::min(int(length) * kGlyph * scale + 2 * kMargin * scale, width);
  const int x = (width - box_w) / 2;
  // The strip under the picture is used if the box fits there; otherwise the box covers the
  // picture's top.
  const int below = height - (at.y + at.height);
  if (below >= box_h) return {x, at.y + at.height + (below - box_h) / 2, box_w, box_h};
  return {x, std::max(at.y, 0), box_w, std::min(box_h, height)};
}

void DrawNoteBox(const PixelTarget& target, const ChangedRect& box, const char* text,
                 uint32_t white, uint32_t black) {
  const int scale = std::max(box.height / (kGlyph + 2 * kMargin), 1);
  const int left = box.x + kMargin * scale, top = box.y + kMargin * scale;
  const int length = int(std::strlen(text));
  // Only the right and bottom edges are clipped, so the box must not start at a negative position.
  for (int y = box.y; y < box.y + box.height && y < target.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(target.pixels + std::ptrdiff_t(y) * target.pitch);
    for (int x = box.x; x < box.x + box.width && x < target.width; ++x) {
      const int gx = (x - left) / scale, gy = (y - top) / scale;
      const int c = gx / kGlyph;
      bool ink = false;
      // Division rounds toward zero, so pixels just left of or above the text would count as cell
      // 0 without these tests.
      if (x >= left && y >= top && gy < kGlyph && c < length) {
        const unsigned char ch = static_cast<unsigned char>(text[c]);
        // Bit 7 is the leftmost pixel; other bytes stay blank cells.
        if (ch >= 32 && ch <= 126) ink = (DefaultFontGlyphs[ch - 32][gy] >> (7 - gx % kGlyph)) & 1;
      }
      row[x] = ink ? white : black;
    }
  }
}
