// rovos --play: a recording played in the window, to be watched, paused,
// sped up, sought in and taken over.
#pragma once

#include <string>

#include "hosts/window/window_host.h"
#include "programs/rovos/window_options.h"

// Plays script (options.play, absolute) in the window with settings;
// record: where a session taken over is recorded (absolute), or empty. The
// program's exit code.
int PlayInWindow(const WindowOptions& options, const std::string& script, WindowSettings settings,
                 const std::string& record);

// Where each played shell is a fresh start of this program (Windows), runs
// the one argv asks for and never returns; returns for any other argv.
void RunPlayedShellIfAsked(int argc, char** argv);
