#include "main_loop.h"

#include "platform/mouse.h"
#include "startmenu/tracking.h"

// Until the start menu can shut the system down, a right click in the
// desktop's top-left corner (0, 0)-(9, 9) does.
void MainLoop() {
  do {
    MouseGetPos(MouseX, MouseY);
    if (RightButtonDown() && MouseInRect(0, 0, 9, 9)) QuitRequested = true;
  } while (!QuitRequested);
}
