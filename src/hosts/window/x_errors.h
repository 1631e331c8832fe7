// The X errors a window leaves behind as it goes away, kept from ending the
// program. SDL wakes its own wait for events by an event it sends to the
// window over a second connection; a busy X server may take that event
// after the window is destroyed, and Xlib's default answer to the error
// would end the shell with exit code 1 instead of its own.
#pragma once

// Such an error is passed over, any other ends the program as Xlib's own
// answer does. Without X11 it is never asked.
void PassOverWakeupsOfAGoneWindow();
