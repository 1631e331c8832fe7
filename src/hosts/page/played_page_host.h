// The host of a recording played in the page: the shell runs in a worker of
// the page under a replay script, on the scripted host's model (its events,
// virtual clock and polls, so its pictures are rovos-replay's), paced
// against the real clock at the player's speed; taken over, it goes on live
// with the viewer's pointer and a real clock running on from the script's.
#pragma once

#include <span>
#include <string>

#include "platform/seam/host.h"
#include "script/script.h"

// The one played host of the module, over the script's events in source,
// which outlives it.
Host& PlayedPageHost(ScriptEvents& source);

// Tells the player the script is read: its fault as one line, or its end and
// the moments of its events in seconds.
void TellScriptFault(const std::string& fault);
void TellScriptRead(double end_seconds, std::span<const double> moments);
