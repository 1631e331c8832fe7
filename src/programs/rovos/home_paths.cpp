// The folders of `rovos --home` on a POSIX desktop, as the XDG base
// directories name them.
#include <string>

#include "programs/rovos/home_folder.h"

namespace {

std::string AbsoluteOrEmpty(const char* value) {
  return value != nullptr && value[0] == '/' ? value : "";
}

}  // namespace

const char kHomeFoldersHelp[] =
    "$XDG_DATA_HOME/rovos\n"
    "                (~/.local/share/rovos), made on first use; Ctrl+F5 pictures\n"
    "                then go to $XDG_PICTURES_DIR (~/Pictures)\n";

HomePaths ResolveHomePaths(const std::function<const char*(const char*)>& lookup) {
  const std::string home = AbsoluteOrEmpty(lookup("HOME"));
  std::string data = AbsoluteOrEmpty(lookup("XDG_DATA_HOME"));
  std::string pictures = AbsoluteOrEmpty(lookup("XDG_PICTURES_DIR"));
  if (data.empty() && !home.empty()) data = home + "/.local/share";
  if (pictures.empty() && !home.empty()) pictures = home + "/Pictures";
  return {data.empty() ? "" : data + "/rovos", pictures};
}
