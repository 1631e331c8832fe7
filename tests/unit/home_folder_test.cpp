// rovos --home: where the user's own folder and pictures go, and the folder
// made on first use and left as the user keeps it afterwards.
#include "programs/rovos/home_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each path falls back on its own. Without HOME an absolute XDG_DATA_HOME still gives the data
// folder, but the pictures path is empty, and with no variables at all both are.
TEST(HomePaths, XdgFoldersWhenAbsoluteAndHomesOwnOtherwise) {
  struct Case {
    std::map<std::string, std::string> env;
    HomePaths expected;
  };
  const Case cases[] = {
      {{{"HOME", "/home/u"}}, {"/home/u/.local/share/rovos", "/home/u/Pictures"}},
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}, {"XDG_PICTURES_DIR", "/pics"}},
       {"/data/rovos", "/pics"}},
      // A relative or empty XDG path is not to be used.
      {{{"HOME", "/home/u"}, {"XDG_DATA_HOME", "data"}, {"XDG_PICTURES_DIR", ""}},
       {"/home/u/.local/share/rovos", "/home/u/Pictures"}},
      {{{"XDG_DATA_HOME", "/data"}}, {"/data/rovos", ""}},
      {{}, {"", ""}},
  };
  for (const Case& c : cases) {
    // The environment is passed in as a function, so the cases need not alter the process's own. A
    // null pointer means not set, which differs from set but empty. The returned text belongs to
    // c.env, which outlives the call.
    const HomePaths paths = ResolveHomePaths([&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(paths.folder, c.expected.folder);
    EXPECT_EQ(paths.pictures, c.expected.pictures);
  }
}

// Covers the rules for a line: leading blanks and a missing final newline are accepted, the last
// assignment wins, and a backslash before a quote is dropped. The value must be quoted and start
// with $HOME or a slash, so ~/Pictures and an unclosed quote give an empty result. Bytes beyond
// ASCII pass through unchanged.
TEST(HomePaths, ThePicturesFolderAsUserDirsNamesIt) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Obrazky\"\n", "/home/u/Obrazky"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Plocha\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Obr\xc3\xa1zky\"\n",
       "/home/u/Obr\xc3\xa1zky"},
      {"XDG_PICTURES_DIR=\"/srv/pictures\"", "/srv/pictures"},
      {"  XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" Pictures\"\n", "/home/u/My \"Best\" Pictures"},
      {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/u/b"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/u"},
      // Not allowed by the format, or not this folder: none.
      {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},
      {"XDG_PICTURES_DIR=\"~/Pictures\"\n", ""},
      {"XDG_PICTURES_DIR=$HOME/Pictures\n", ""},
      {"XDG_PICTURES_DIR=\"$HOME/open\n", ""},
      {"#XDG_PICTURES_DIR=\"$HOME/x\"\nXDG_VIDEOS_DIR=\"$HOME/Videa\"\n", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PicturesInUserDirs(c.text, "/home/u"), c.expected) << c.text;
}

// Binary mode keeps "\r\n" as two bytes on every platform. A file that can't be opened reads as an
// empty string.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class HomeFolder : public ::testing::Test {
 protected:
  // Lays out a small installation, with a program folder and a font file. Its content, "font",
  // lets a test tell a copy of it from a file that was there before.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rovos-home-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "usr/share/rovos");
    std::ofstream(root / "usr/share/rovos/LITT.CHR", std::ios::binary) << "font";
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(HomeFolder, UserDirsIsReadFromTheConfigFolderUnlessTheEnvironmentNamesThePictures) {
  fs::create_directories(root / "home/.config");
  fs::create_directories(root / "config");
  // The two files name different folders, so the result shows which of them was read.
  std::ofstream(root / "home/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Obrazky\"\n";
  std::ofstream(root / "config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Kuvat\"\n";
  const std::string home = (root / "home").string(), config = (root / "config").string();
  // An absolute XDG_CONFIG_HOME replaces ~/.config altogether: when it names a folder without the
  // file, the answer is home/Pictures and not the Obrazky from ~/.config. A relative one is
  // ignored, so ~/.config counts again. XDG_PICTURES_DIR comes before either file.
  const struct {
    std::map<std::string, std::string> env;
    std::string expected;
  } cases[] = {
      {{{"HOME", home}}, home + "/Obrazky"},
      {{{"HOME", home}, {"XDG_CONFIG_HOME", config}}, home + "/Kuvat"},
      {{{"HOME", home}, {"XDG_CONFIG_HOME", "config"}}, home + "/Obrazky"},
      {{{"HOME", home}, {"XDG_PICTURES_DIR", "/pics"}}, "/pics"},
      {{{"HOME", home}, {"XDG_CONFIG_HOME", (root / "none").string()}}, home + "/Pictures"},
  };
  for (const auto& c : cases) {
    const HomePaths paths = ResolveHomePaths([&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(paths.pictures, c.expected);
  }
}

TEST_F(HomeFolder, TheFontIsFoundBesideBinOrInABuildTree) {
  // No program file is made at any of these paths, so the search works from the path's text alone.
  // From usr/bin it goes up one level and down into share/rovos.
  EXPECT_EQ(InstalledFont((root / "usr/bin/rovos").string()),
            (root / "usr/share/rovos/LITT.CHR").string());
  std::ofstream(root / "LITT.CHR") << "built";
  // In a build tree the font lies in the same folder as the program.
  EXPECT_EQ(InstalledFont((root / "rovos").string()), (root / "LITT.CHR").string());
  // Neither usr/LITT.CHR nor share/rovos/LITT.CHR under root exists, and a font that isn't found
  // gives an empty string.
  EXPECT_EQ(InstalledFont((root / "usr/rovos").string()), "");
}

TEST_F(HomeFolder, TheFirstRunMakesTheFolderWithTheFontAndACyanDesktop) {
  const fs::path folder = root / "home/.local/share/rovos";
  // An empty result means success. Nothing below root/home exists yet, so the parent folders have
  // to be made as well.
  EXPECT_EQ(PrepareHomeFolder(folder, (root / "usr/share/rovos/LITT.CHR").string()), "");
  EXPECT_EQ(Read(folder / "config.cfg"), "3\r\n");
  EXPECT_EQ(Read(folder / "LITT.CHR"), "font");
}

TEST_F(HomeFolder, ALaterRunKeepsWhatTheFolderHolds) {
  const fs::path folder = root / "home";
  fs::create_directories(folder);
  // Both contents differ from what a first run writes, 1 against 3 and "mine" against "font", so
  // overwriting either file would show.
  std::ofstream(folder / "config.cfg", std::ios::binary) << "1\r\n";
  std::ofstream(folder / "LITT.CHR", std::ios::binary) << "mine";
  EXPECT_EQ(PrepareHomeFolder(folder, (root / "usr/share/rovos/LITT.CHR").string()), "");
  EXPECT_EQ(Read(folder / "config.cfg"), "1\r\n");
  EXPECT_EQ(Read(folder / "LITT.CHR"), "mine");
}

TEST_F(HomeFolder, AFolderThatCannotBeMadeIsNamed) {
  // A plain file where the parent folder should be stops the folder from being made even for root,
  // whom mere permissions would not stop.
  std::ofstream(root / "file") << "in the way";
  const std::string error = PrepareHomeFolder((root / "file/rovos").string(), "");
  EXPECT_NE(error.find("cannot make the folder " + (root / "file/rovos").string()),
            std::string::npos)
      << error;
}

}  // namespace
