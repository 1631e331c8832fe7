// libFuzzer target: any bytes, as one token and as the whole of config.cfg,
// must be read as the reference rules say, with no crash and no undefined
// behaviour (the build adds AddressSanitizer and UndefinedBehaviorSanitizer).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config_check.h"

namespace {

char folder[] = "/tmp/rovos-fuzz-XXXXXX";

void RemoveFolder() {
  unlink("config.cfg");
  rmdir(folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // config.cfg is written in a folder of the fuzzer's own, so corpus
  // folders must be given with absolute paths.
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) {
    std::perror("rovos fuzz folder");
    std::abort();
  }
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const std::string& problem : {CheckIntegerToken(bytes), CheckStartupRead(bytes)}) {
    if (problem.empty()) continue;
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
