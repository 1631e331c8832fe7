// The host of the real program: a desktop window that shows the 640x480
// picture scaled by a whole factor, and takes the pointer and the two buttons
// from the machine's mouse.
#pragma once

#include "platform/host.h"

// The one window host of the process; the first call installs its SIGINT and
// SIGTERM handlers.
Host& WindowHost();
