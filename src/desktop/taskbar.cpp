#include "desktop/taskbar.h"

#include "desktop/bevel.h"
#include "platform/graph.h"

void DrawTaskbar() {
  SetFillStyle(SolidFill, 7);
  Bar(0, GetMaxY() - 18, GetMaxX(), GetMaxY());
  // The top edge replaces the desktop's last row.
  SetColor(15);
  Line(0, GetMaxY() - 19, GetMaxX(), GetMaxY() - 19);
  // The etched separator right of the start button.
  SetColor(8);
  Line(50, GetMaxY() - 16, 50, GetMaxY() - 2);
  SetColor(15);
  Line(51, GetMaxY() - 16, 51, GetMaxY() - 2);
  DrawClockTray();
}

void DrawClockTray() {
  Bevel(GetMaxX() - 50, GetMaxY() - 16, GetMaxX() - 3, GetMaxY() - 2, kDarkGrey, kHighlight, kFace);
}
