// The folders a program asks the system for: the one it was started from
// (found without /proc on Windows), and a new private folder for scratch work.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The running program's own path; empty when the system does not tell.
std::string ProgramPath();
// Makes a new folder of the given name prefix in the system's temporary
// folder; its path, or empty with errno set.
std::string MakeTemporaryFolder(const std::string& prefix);
// A file with no name in the system's temporary folder, open for reading and
// writing, gone with its descriptor; -1 with errno set.
int OpenUnnamedTemporaryFile();

// Paths are UTF-8 inside the program; the standard library's paths hold
// another encoding on Windows, so they are made and read through these.
inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}
