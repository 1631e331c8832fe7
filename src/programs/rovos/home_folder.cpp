#include "programs/rovos/home_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr char kFirstConfig[] = "3\r\n";  // the cyan desktop
// A user-dirs.dirs is a few lines; a larger one is read no further.
constexpr std::streamsize kLongestUserDirs = 64 * 1024;

std::string AbsoluteOrEmpty(const char* value) {
  return value != nullptr && value[0] == '/' ? value : "";
}

std::string ReadUserDirs(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(kLongestUserDirs, '\0');
  in.read(text.data(), kLongestUserDirs);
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
    at = end + 1;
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
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    if (!closed) continue;
    // Only $HOME/... and absolute paths are allowed; the last line wins.
    if (value == "$HOME" || value.starts_with("$HOME/"))
      found = home.empty() ? "" : home + value.substr(5);
    else if (value.starts_with('/'))
      found = value;
  }
  return found;
}

HomePaths ResolveHomePaths(const std::function<const char*(const char*)>& lookup) {
  const std::string home = AbsoluteOrEmpty(lookup("HOME"));
  std::string data = AbsoluteOrEmpty(lookup("XDG_DATA_HOME"));
  std::string config = AbsoluteOrEmpty(lookup("XDG_CONFIG_HOME"));
  std::string pictures = AbsoluteOrEmpty(lookup("XDG_PICTURES_DIR"));
  if (data.empty() && !home.empty()) data = home + "/.local/share";
  if (config.empty() && !home.empty()) config = home + "/.config";
  if (pictures.empty() && !config.empty())
    pictures = PicturesInUserDirs(ReadUserDirs(config + "/user-dirs.dirs"), home);
  if (pictures.empty() && !home.empty()) pictures = home + "/Pictures";
  return {data.empty() ? "" : data + "/rovos", pictures};
}

std::string InstalledFont(const std::string& exe) {
  const fs::path bin = fs::path(exe).parent_path();
  for (const fs::path& font : {bin / "../share/rovos/LITT.CHR", bin / "LITT.CHR"}) {
    std::error_code error;
    if (fs::is_regular_file(font, error)) return font.lexically_normal().string();
  }
  return "";
}

std::string PrepareHomeFolder(const std::string& folder, const std::string& font) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return "cannot make the folder " + folder + ": " + error.message();
  const fs::path config = fs::path(folder) / "config.cfg";
  if (!font.empty()) {
    fs::copy_file(font, fs::path(folder) / "LITT.CHR", fs::copy_options::skip_existing, error);
    if (error) return "cannot copy " + font + " into " + folder + ": " + error.message();
  }
  if (!fs::exists(fs::symlink_status(config, error))) {
    std::ofstream out(config, std::ios::binary);
    out << kFirstConfig;
    out.close();
    if (!out) return "cannot write " + config.string();
  }
  return "";
}
