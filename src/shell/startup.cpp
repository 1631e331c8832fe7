#include "shell/startup.h"

#include "desktop/shell_state.h"
#include "desktop/start_button.h"
#include "desktop/taskbar.h"
#include "dialogs/resolution_dialog.h"
#include "platform/graph.h"
#include "platform/mouse.h"
#include "platform/program.h"
#include "shell/main_loop.h"
#include "startmenu/start_menu.h"
#include "startmenu/tracking.h"

namespace {

void ReadDesktopColor() {
  OpenForReading(ConfigFile, "config.cfg");
  IOCheck();
  int32_t value;
  ReadInteger(ConfigFile, value);
  SkipToNextLine(ConfigFile);
  IOCheck();
  // Any number is taken; a colour beyond 15 is the graphics service's business.
  DesktopColor = static_cast<int16_t>(value);
  CloseFile(ConfigFile);
  IOCheck();
}

}  // namespace

void ShellMain() {
  ConsoleWrite("Spusta sa system R.O.V. OS BETA1, cakajte prosim...");
  IOCheck();
  ReadDesktopColor();

  int16_t driver = Detect;
  InitGraph(driver, 0, "");
  MenuOpen = false;
  SelectedResolution = 1;
  QuitRequested = false;
  HighlightedItem = 0;
  ProgramsOpen = false;
  CenterX = GetMaxX() / 2;
  CenterY = GetMaxY() / 2;

  // The desktop's last row is covered by the taskbar's top line.
  SetFillStyle(SolidFill, DesktopColor);
  Bar(0, 0, GetMaxX(), GetMaxY() - 19);
  DrawTaskbar();
  DrawStartButton(kButtonRaised);

  // The pointer is not on the screen before this, so the drawing above needs no hiding.
  MouseReset();
  MouseShow();
  SetPointerShape(0);
  MouseSetPos(GetMaxX() / 2, GetMaxY() / 2);

  MainLoop();

  // The pointer is left as it is, and the mouse is not reset.
  CloseGraph();
  ConsoleWriteLine("Normalne ukoncenie R.O.V. OS BETA1...");
  IOCheck();
  Halt(0);
}
