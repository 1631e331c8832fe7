// The parts of file_paths.h every system shares: joining a path and finding
// its folder.
#include <cerrno>
#include <cstring>

#include "platform/files/file_paths.h"

namespace {

#ifdef _WIN32
constexpr char kSeparators[] = "/\\";
#else
constexpr char kSeparators[] = "/";
#endif

}  // namespace

bool JoinPath(char* out, std::initializer_list<std::string_view> parts) {
  std::size_t length = 0;
  for (std::string_view part : parts) length += part.size();
  if (length >= kPathMax) {
    errno = ENAMETOOLONG;
    return false;
  }
  for (std::string_view part : parts) {
    // An empty part may have no data at all.
    if (part.empty()) continue;
    std::memmove(out, part.data(), part.size());
    out += part.size();
  }
  *out = '\0';
  return true;
}

std::string_view DirectoryOf(std::string_view path) {
  const std::size_t slash = path.find_last_of(kSeparators);
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}
