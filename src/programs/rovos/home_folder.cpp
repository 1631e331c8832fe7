/*
 * Finds the installed font and gives a folder its first config.cfg and a copy of that font.
 * Whatever already has either name is kept, so a repeated call overwrites nothing. An empty font,
 * as InstalledFont returns when it finds none, means no copy; an empty result from
 * PrepareHomeFolder means success.
 */
#include "programs/rovos/home_folder.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/files/system_folders.h"

namespace fs = std::filesystem;

namespace {

constexpr char kFirstConfig[] = "3\r\n";  // the cyan desktop

}  // namespace

std::string InstalledFont(const std::string& exe) {
  const fs::path bin = PathFromUtf8(exe).parent_path();
  for (const fs::path& font : {bin / "../share/rovos/LITT.CHR", bin / "LITT.CHR"}) {
    std::error_code error;
    // For /usr/bin/rovos this turns /usr/bin/../share/rovos/LITT.CHR into
    // /usr/share/rovos/LITT.CHR.
    if (fs::is_regular_file(font, error)) return Utf8FromPath(font.lexically_normal());
  }
  return "";
}

std::string PrepareHomeFolder(const std::string& folder, const std::string& font) {
  std::error_code error;
  fs::create_directories(PathFromUtf8(folder), error);
  if (error) return "cannot make the folder " + folder + ": " + error.message();
  const fs::path config = PathFromUtf8(folder) / "config.cfg";
  const fs::path font_copy = PathFromUtf8(folder) / "LITT.CHR";
  // Looked at first: MinGW's library reports a copy it skips as a failure.
  if (!font.empty() && !fs::exists(fs::symlink_status(font_copy, error))) {
    fs::copy_file(PathFromUtf8(font), font_copy, fs::copy_options::skip_existing, error);
    if (error) return "cannot copy " + font + " into " + folder + ": " + error.message();
  }
  // symlink_status does not follow links, so even a dangling one counts as there and is not
  // written through.
  if (!fs::exists(fs::symlink_status(config, error))) {
    std::ofstream out(config, std::ios::binary);
    out << kFirstConfig;
    out.close();
    // Asked after close, so a failed open, write or flush all show here.
    if (!out) return "cannot write " + Utf8FromPath(config);
  }
  return "";
}
