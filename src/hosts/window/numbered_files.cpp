/*
 * Numbers are tried upward from 1 until one is free in both extensions, so a gif blocks the png of
 * its number too. The file is then created exclusively, which settles a race over that name
 * between the look and the creation.
 */
#include "hosts/window/numbered_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files/system_file.h"
#include "platform/files/system_folders.h"

namespace {

constexpr int kLastNumber = 9999;
// A path is joined with the system's own separator, as its folder is named.
#ifdef _WIN32
constexpr char kSeparator[] = "\\";
#else
constexpr char kSeparator[] = "/";
#endif
// Every kind of file that takes a number.
constexpr const char* kNumberedExtensions[] = {"png", "gif"};

std::string PathOf(const std::string& folder, int n, const char* extension) {
  char name[32];
  std::snprintf(name, sizeof name, "rovos-%04d.%s", n, extension);
  return folder.empty() ? std::string(name) : folder + kSeparator + name;
}

bool NumberTaken(const std::string& folder, int n) {
  for (const char* extension : kNumberedExtensions) {
    std::error_code ignored;
    // A folder that cannot be looked into counts as free here; the creation that follows then
    // reports the error.
    if (std::filesystem::exists(PathFromUtf8(PathOf(folder, n, extension)), ignored)) return true;
  }
  return false;
}

}  // namespace

int ClaimNumberedFile(const std::string& folder, const char* extension, std::string& path) {
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::create_directories(PathFromUtf8(folder), ignored);
  for (int n = 1; n <= kLastNumber; ++n) {
    path = PathOf(folder, n, extension);
    if (NumberTaken(folder, n)) continue;
    const int fd = OpenSystemDescriptor(path.c_str(), SystemOpen::kCreateNew);
    if (fd < 0 && errno == EEXIST) continue;
    // Another failure would meet the next number too, so the search ends with errno as the open
    // left it.
    if (fd < 0) return 0;
    close(fd);
    return n;
  }
  // Skipped numbers may never have reached the open, so errno is set here.
  errno = EEXIST;
  return 0;
}
