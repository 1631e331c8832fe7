// The folders of `rovos --home` on a POSIX desktop, as the XDG base
// directories and the desktop's user-dirs.dirs name them.
#include <algorithm>
#include <fstream>
#include <string>
#include <string_view>

#include "programs/rovos/home_folder.h"

namespace {

// A user-dirs.dirs is a few lines; a larger one is read no further.
constexpr std::streamsize kLongestUserDirs = 64 * 1024;

// Null, empty and relative values all come out empty: an empty string's first character is its
// terminator, not a slash.
std::string AbsoluteOrEmpty(const char* value) {
  return value != nullptr && value[0] == '/' ? value : "";
}

std::string ReadUserDirs(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(kLongestUserDirs, '\0');
  in.read(text.data(), kLongestUserDirs);
  // The buffer starts at full size and is cut to what arrived; a file that cannot be opened gives
  // 0 bytes and so an empty text, the same as one without the key.
  text.resize(std::size_t(std::max<std::streamsize>(in.gcount(), 0)));
  return text;
}

}  // namespace

std::string PicturesInUserDirs(const std::string& text, const std::string& home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
  std::string found;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    // After a last line without a newline this lies beyond the text's size, which ends the loop.
    at = end + 1;
    // On a blank line the search returns npos; the minimum turns that into the line's length, as
    // remove_prefix must not go past the end.
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    // The quoted value, with its backslash escapes.
    std::string value;
    bool closed = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') {
        closed = true;
        break;
      }
      // The character after a backslash is taken as it is, so an escaped quote does not close the
      // value.
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    // A line without its closing quote is skipped whole, and a value found earlier stays. With
    // home /home/u, the value $HOME/Art gives /home/u/Art, the five characters of $HOME being
    // replaced.
    if (!closed) continue;
    // Only $HOME/... and absolute paths are allowed; the last line wins.
    if (value == "$HOME" || value.starts_with("$HOME/"))
      found = home.empty() ? "" : home + value.substr(5);
    else if (value.starts_with('/'))
      found = value;
  }
  return found;
}

const char kHomeFoldersHelp[] =
    "$XDG_DATA_HOME/rovos\n"
    "                (~/.local/share/rovos), made on first use; Ctrl+F5 pictures\n"
    "                then go to your desktop's pictures folder: $XDG_PICTURES_DIR,\n"
    "                or as ~/.config/user-dirs.dirs names it, or ~/Pictures\n";

HomePaths ResolveHomePaths(const std::function<const char*(const char*)>& lookup) {
  const std::string home = AbsoluteOrEmpty(lookup("HOME"));
  std::string data = AbsoluteOrEmpty(lookup("XDG_DATA_HOME"));
  std::string config = AbsoluteOrEmpty(lookup("XDG_CONFIG_HOME"));
  std::string pictures = AbsoluteOrEmpty(lookup("XDG_PICTURES_DIR"));
  // The order matters: config must have its fallback before user-dirs.dirs is looked for in it,
  // and pictures falls back to ~/Pictures only after that file named nothing.
  if (data.empty() && !home.empty()) data = home + "/.local/share";
  if (config.empty() && !home.empty()) config = home + "/.config";
  if (pictures.empty() && !config.empty())
    pictures = PicturesInUserDirs(ReadUserDirs(config + "/user-dirs.dirs"), home);
  if (pictures.empty() && !home.empty()) pictures = home + "/Pictures";
  // An empty folder tells the caller that neither XDG_DATA_HOME nor HOME gave an absolute path;
  // adding the suffix to it would wrongly name /rovos.
  return {data.empty() ? "" : data + "/rovos", pictures};
}
