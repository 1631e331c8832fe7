// In the page the worker that runs the script shows how far it has come
// (Module.onProgress, web/page/gif_worker.js), once a thousandth more of it.
#include <emscripten.h>

#include <algorithm>

#include "programs/rovos-replay/replay_progress.h"

namespace {

constexpr uint64_t kSteps = 1000;
uint64_t shown = 0;

// clang-format off
EM_JS(void, PageReplayProgress, (double fraction), {
  if (Module.onProgress) Module.onProgress(fraction);
});
// clang-format on

}  // namespace

void NoteReplayProgress(uint64_t micros, uint64_t end_micros) {
  const uint64_t step = end_micros == 0 ? kSteps : std::min(kSteps, micros * kSteps / end_micros);
  if (step <= shown) return;
  shown = step;
  PageReplayProgress(static_cast<double>(step) / kSteps);
}
