// The window's note after a saved picture or movie: the file's name first,
// then its folder, shortened to fit the title, and the box it is drawn in over the border in
// full screen.
#include "hosts/window/host_note.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HostNote, NamesTheFileThenItsFolderWithTheHomeShortenedAndCutsTheFoldersStart) {
  const std::string deep = "/home/u/" + std::string(200, 'd') + "/rovos-0001.png";
  const struct {
    std::string path;
    const char* home;
    std::size_t size;
    std::string expected;
  } cases[] = {
      {"/home/u/Obrazky/rovos-0001.png", "/home/u", 128, "saved rovos-0001.png in ~/Obrazky"},
      {"/home/u/rovos-0001.png", "/home/u", 128, "saved rovos-0001.png in ~"},
      {"/home/user2/rovos-0001.png", "/home/u", 128, "saved rovos-0001.png in /home/user2"},
      {"/srv/p/rovos-0001.png", nullptr, 128, "saved rovos-0001.png in /srv/p"},
      {"/rovos-0001.png", nullptr, 128, "saved rovos-0001.png in /"},
      {"rovos-0001.png", "/home/u", 128, "saved rovos-0001.png in /run/here"},
      {deep, "/home/u", 40, "saved rovos-0001.png in ...dddddddddddd"},
      // No room for a folder: the name alone.
      {deep, "/home/u", 26, "saved rovos-0001.png"},
  };
  for (const auto& c : cases) {
    std::vector<char> out(c.size, 'x');
    NoteNamingFile(out.data(), out.size(), "saved", c.path, c.home, "/run/here");
    EXPECT_EQ(std::string(out.data()), c.expected) << c.path;
    EXPECT_LT(std::string(out.data()).size(), c.size);
  }
}

// On Windows the folder and the path are Windows' own: a drive's path is
// absolute, a relative name joins the folder with its own separator, and a
// path joined with either separator names its folder with Windows' own.
TEST(HostNote, NamesAWindowsFolderWithItsOwnSeparator) {
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {"rovos-0001.png", "saved rovos-0001.png in Z:\\tmp\\run"},
      {"sub\\rovos-0001.png", "saved rovos-0001.png in Z:\\tmp\\run\\sub"},
      {"C:\\Users\\u\\Pictures\\rovos-0001.png", "saved rovos-0001.png in C:\\Users\\u\\Pictures"},
      {"C:\\Users\\u\\Pictures/rovos-0001.png", "saved rovos-0001.png in C:\\Users\\u\\Pictures"},
      {"C:\\rovos-0001.png", "saved rovos-0001.png in C:\\"},
      {"\\\\server\\share\\rovos-0001.png", "saved rovos-0001.png in \\\\server\\share"},
  };
  for (const auto& c : cases) {
    char out[128];
    NoteNamingFile(out, sizeof out, "saved", c.path, nullptr, "Z:\\tmp\\run");
    EXPECT_EQ(std::string(out), c.expected) << c.path;
  }
}

// Whether text is whole UTF-8: no character cut in two.
bool WholeUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80    ? 1
                          : lead >= 0xF0 ? 4
                          : lead >= 0xE0 ? 3
                          : lead >= 0xC0 ? 2
                                         : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

TEST(HostNote, ACutNeverSplitsACharacterAndKeepsTheFilesName) {
  const std::string path = "/p/\xc3\xa1\xc3\xa1\xc3\xa1\xc3\xa1\xc3\xa1/rovos-0001.png";
  for (std::size_t size = 22; size <= 45; ++size) {
    std::vector<char> out(size);
    NoteNamingFile(out.data(), out.size(), "saved", path, nullptr, "");
    const std::string note = out.data();
    EXPECT_TRUE(WholeUtf8(note)) << size;
    EXPECT_TRUE(note == "saved rovos-0001.png" || note.starts_with("saved rovos-0001.png in "))
        << note;
    EXPECT_LT(note.size(), size);
  }
}

TEST(HostNote, TheBoxLiesInTheBorderBelowThePictureOrOverItsTop) {
  // 1920x1080: twice the picture, 60 rows of border below.
  const ChangedRect below = PlaceNoteBox(1920, 1080, PlacePicture(1920, 1080), 10);
  EXPECT_GE(below.y, 1020);
  EXPECT_LE(below.y + below.height, 1080);
  EXPECT_EQ(below.x + below.width / 2, 960);
  // 1280x960 is filled by the picture: the box lies over its top.
  const ChangedRect over = PlaceNoteBox(1280, 960, PlacePicture(1280, 960), 10);
  EXPECT_EQ(over.y, 0);
  EXPECT_GT(over.height, 0);
  // Never wider than the screen.
  EXPECT_LE(PlaceNoteBox(640, 480, PlacePicture(640, 480), 500).width, 640);
}

TEST(HostNote, TheBoxHoldsTheTextInWhiteOnBlack) {
  const ChangedRect box{0, 0, 8 + 8 * 2, 16};
  std::vector<uint32_t> pixels(std::size_t(box.width) * box.height, 7);
  const PixelTarget target{reinterpret_cast<uint8_t*>(pixels.data()), box.width * 4, box.width,
                           box.height};
  DrawNoteBox(target, box, "I", 1, 0);
  std::size_t white = 0, black = 0;
  for (const uint32_t p : pixels) {
    white += p == 1;
    black += p == 0;
  }
  EXPECT_GT(white, 0u);
  EXPECT_EQ(white + black, pixels.size()) << "every pixel of the box is drawn";
}

}  // namespace
