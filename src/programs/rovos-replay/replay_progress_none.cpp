// On a command line the run tells nothing until it ends.
#include "programs/rovos-replay/replay_progress.h"

void NoteReplayProgress(uint64_t, uint64_t) {}
