#include "programs/rovos-replay/scratch_folder.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/files/dos_names.h"
#include "platform/files/host_folders.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDefaultConfig[] = "3\r\n";

fs::path user_folder;
fs::path scratch;

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The font installed with the tool: beside it in a build folder, or in
// share/rovos beside bin/ of an installed or unpacked package.
std::optional<fs::path> InstalledFont() {
  std::error_code ec;
  const fs::path tool = PathFromUtf8(ProgramPath());
  if (tool.empty()) return std::nullopt;
  for (const fs::path& font :
       {tool.parent_path() / "LITT.CHR", tool.parent_path() / "../share/rovos/LITT.CHR"})
    if (fs::is_regular_file(font, ec)) return font;
  return std::nullopt;
}

std::optional<fs::path> Here(const char* name) {
  char found[kDosNameMax];
  if (!FindDosName(name, found)) return std::nullopt;
  return fs::path(found);
}

}  // namespace

ConfigText CurrentConfig() {
  const std::optional<fs::path> path = Here("config.cfg");
  return path ? ReadFile(*path) : std::nullopt;
}

bool EnterScratchFolder(const std::optional<ConfigText>& config, std::string& error) {
  std::error_code ec;
  user_folder = fs::current_path(ec);
  const std::string made = MakeTemporaryFolder("rovos-replay-");
  if (made.empty()) {
    error = "cannot make a scratch folder: " + std::generic_category().message(errno);
    return false;
  }
  scratch = PathFromUtf8(made);
  std::optional<fs::path> font = Here("LITT.CHR");
  if (!font) font = InstalledFont();
  if (font) fs::copy_file(*font, scratch / "LITT.CHR", ec);
  const ConfigText contents = config ? *config : CurrentConfig().value_or(kDefaultConfig);
  if (!ec && contents) std::ofstream(scratch / "config.cfg", std::ios::binary) << *contents;
  if (!ec) fs::current_path(scratch, ec);
  if (ec) {
    error = "cannot prepare the scratch folder " + Utf8FromPath(scratch) + ": " + ec.message();
    LeaveScratchFolder();
    return false;
  }
  return true;
}

void LeaveScratchFolder() {
  if (scratch.empty()) return;
  std::error_code ec;
  fs::current_path(user_folder, ec);
  fs::remove_all(scratch, ec);
  scratch.clear();
}

std::string WhereTheUserAsked(const std::string& name) {
  if (scratch.empty() || PathFromUtf8(name).is_absolute()) return name;
  return Utf8FromPath(user_folder / PathFromUtf8(name));
}
