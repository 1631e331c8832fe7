// The host of the browser page: the 640x480 picture on the page's canvas, the
// pointer and the two buttons from the canvas's mouse and touch events, and a
// working directory that the page keeps in the browser's storage.
#pragma once

#include "platform/seam/host.h"

// The one page host of the module.
Host& WebHost();
