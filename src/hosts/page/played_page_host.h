// A recording played in the page: the shell runs in a worker of the page on
// the played host (src/hosts/played/), whose link here talks to the worker's
// script; its pictures go to the page as rows of RGBA.
#pragma once

#include <span>
#include <string>

#include "platform/seam/host.h"
#include "script/script.h"

// Tells the player the script's fault as one line.
void TellScriptFault(const std::string& fault);

// Tells the player the script is read (its end, marks and moments of events,
// in seconds) and makes the one played host of the module over events, which
// outlive it; the player says where it is to start.
Host& PlayedPageHost(ScriptEvents& events, const Script& whole, std::span<const double> moments);
