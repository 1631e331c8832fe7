#include "programs/rovos/home_folder.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr char kFirstConfig[] = "3\r\n";  // the cyan desktop

std::string AbsoluteOrEmpty(const char* value) {
  return value != nullptr && value[0] == '/' ? value : "";
}

}  // namespace

HomePaths ResolveHomePaths(const std::function<const char*(const char*)>& lookup) {
  const std::string home = AbsoluteOrEmpty(lookup("HOME"));
  std::string data = AbsoluteOrEmpty(lookup("XDG_DATA_HOME"));
  std::string pictures = AbsoluteOrEmpty(lookup("XDG_PICTURES_DIR"));
  if (data.empty() && !home.empty()) data = home + "/.local/share";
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
