#include "platform/seam/host.h"

#include <cstdlib>

namespace {
Host* current = nullptr;
}

void UseHost(Host& host) {
  current = &host;
}

Host& CurrentHost() {
  // A service used before any host was chosen is a fault of the program itself.
  if (current == nullptr) std::abort();
  return *current;
}
