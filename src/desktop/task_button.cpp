/*
 * Draws and clears the taskbar entry over one and the same rectangle, so removal covers the whole
 * sunken frame.
 */
#include "desktop/task_button.h"

#include "desktop/bevel.h"
#include "platform/graph.h"

void ShowTaskButton(std::string_view title) {
  Bevel(50, GetMaxY() - 16, 150, GetMaxY() - 2, kShadow, kHighlight, kFace);
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(8);
  OutTextXY(54, GetMaxY() - 14, title);
}

void RemoveTaskButton() {
  SetFillStyle(SolidFill, 7);
  Bar(50, GetMaxY() - 16, 150, GetMaxY() - 2);
}
