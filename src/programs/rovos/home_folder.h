// `rovos --home`: the user's own folder for config.cfg and the font, and the
// pictures folder Ctrl+F5 saves into from there.
#pragma once

#include <functional>
#include <string>

struct HomePaths {
  std::string
      folder;  // $XDG_DATA_HOME/rovos, or ~/.local/share/rovos; Windows: %LOCALAPPDATA%\rovos
  std::string pictures;  // $XDG_PICTURES_DIR, or as user-dirs.dirs names it, or ~/Pictures;
                         // Windows: the user's Pictures
};

// Reads XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_PICTURES_DIR and HOME through
// lookup, and the desktop's $XDG_CONFIG_HOME/user-dirs.dirs
// (~/.config/user-dirs.dirs); a relative XDG path counts as unset. Empty
// paths when HOME is needed and not set (home_paths.cpp). On Windows the known folders are asked
// instead (home_paths_windows.cpp).
HomePaths ResolveHomePaths(const std::function<const char*(const char*)>& lookup);

// Where those folders are, for --help: the lines after "run in your own folder, ".
extern const char kHomeFoldersHelp[];

// The pictures folder a user-dirs.dirs text names, as the desktop reads it:
// XDG_PICTURES_DIR="$HOME/..." or an absolute path, quoted, the last such
// line counting; empty when none does (home_paths.cpp).
std::string PicturesInUserDirs(const std::string& text, const std::string& home);

// The installed copy of LITT.CHR for a program at exe: ../share/rovos/ beside
// its bin/, or, in a build tree, the one beside it; empty when neither is there.
std::string InstalledFont(const std::string& exe);

// Makes the folder and its parents when missing, with a copy of font (when
// one is given) and a config.cfg holding the cyan desktop, each only when it
// is not there yet. On failure returns a line saying what failed.
std::string PrepareHomeFolder(const std::string& folder, const std::string& font);
