// How far a run has come through its script, for whoever waits for it.
#pragma once

#include <cstdint>

// The run is at micros of the script's end_micros.
void NoteReplayProgress(uint64_t micros, uint64_t end_micros);
