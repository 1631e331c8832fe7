// The folders of `rovos --home` on Windows, as Windows names them: the
// user's local application data (config.cfg and the font belong to this
// machine, and a roaming profile would carry them to machines with another
// installation), and the user's Pictures folder, wherever it was moved.
#include <shlobj.h>
#include <windows.h>

#include <string>

#include "platform/files/wide_paths_windows.h"
#include "programs/rovos/home_folder.h"

namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string utf8;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path))) utf8 = Utf8Of(path);
  CoTaskMemFree(path);
  return utf8;
}

}  // namespace

const char kHomeFoldersHelp[] =
    "%LOCALAPPDATA%\\rovos,\n"
    "                made on first use; Ctrl+F5 pictures then go to your Pictures\n"
    "                folder\n";

HomePaths ResolveHomePaths(const std::function<const char*(const char*)>&) {
  const std::string data = KnownFolder(FOLDERID_LocalAppData);
  return {data.empty() ? "" : data + "\\rovos", KnownFolder(FOLDERID_Pictures)};
}
