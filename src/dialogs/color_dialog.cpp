#include "dialogs/color_dialog.h"

#include <string_view>

#include "desktop/geometry.h"
#include "desktop/push_buttons.h"
#include "desktop/shell_state.h"
#include "desktop/task_button.h"
#include "desktop/wait_for_release.h"
#include "dialogs/dialog_buttons.h"
#include "dialogs/dialog_layout.h"
#include "platform/graph.h"
#include "platform/mouse.h"
#include "platform/textfile.h"

namespace {

// Relative to the screen centre, as the tables of color_dialog.h are.
constexpr std::string_view kTitle = "Farba pozadia";
constexpr Rect kTitleStrip = {-139, -119, 139, -108};
constexpr Point kTitleAt = {-135, -120};
constexpr Rect kSeparatorBlack = {-100, 70, 90, 70};
constexpr Rect kSeparatorWhite = {-100, 71, 90, 71};

// The last desktop row lies this far above MaxY; the taskbar starts below it.
constexpr int16_t kDesktopBottomMargin = 20;

// The mark of DesktopColor, if it names a swatch.
const Rect* ColorMark() {
  return DesktopColor >= 0 && DesktopColor < 16 ? &kColorSwatches[DesktopColor].mark : nullptr;
}

void DrawDialog() {
  MouseHide();
  ShowTaskButton(kTitle);
  DrawDialogFrame(kColorFrame, kTitleStrip, kTitleAt, kTitle);
  DrawButtonAt(kColorOkAt, DrawOkButton, kButtonRaised);
  DrawButtonAt(kColorCancelAt, DrawCancelButton, kButtonRaised);
  for (int16_t c = 0; c < 16; ++c) FillRect(AtCentre(kColorSwatches[c].bar), c);
  SetColor(0);
  for (const ColorSwatch& swatch : kColorSwatches) {
    const Rect bar = AtCentre(swatch.bar);
    Rectangle(bar.x1, bar.y1, bar.x2, bar.y2);
  }
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(0);
  for (const ColorSwatch& swatch : kColorSwatches) OutTextAt(swatch.label, swatch.name);
  DrawColorMark();
  DrawRule(AtCentre(kSeparatorBlack), 0);
  DrawRule(AtCentre(kSeparatorWhite), 15);
  MouseShow();
}

// The pressed button stays until the dialog area is filled with the colour
// the desktop is to keep.
void CloseDialog(int16_t color) {
  MouseHide();
  FillRect(AtCentre(kColorFrame), color);
  RemoveTaskButton();
  MouseShow();
}

// One look at a press; the swatches first, then the buttons, none overlapping.
void ActOnPress(int16_t saved_color) {
  MouseGetPos(MouseX, MouseY);
  for (int16_t c = 0; c < 16; ++c) {
    if (!MouseIn(AtCentre(kColorSwatches[c].mark))) continue;
    EraseColorMark();
    DesktopColor = c;
    DrawColorMark();
  }
  if (PressButtonIfHit(kColorOkHit, kColorOkAt, DrawOkButton)) {
    OkPressed = true;
    WaitForRelease();
    CloseDialog(DesktopColor);
  }
  if (PressButtonIfHit(kColorCancelHit, kColorCancelAt, DrawCancelButton)) {
    CancelPressed = true;
    WaitForRelease();
    CloseDialog(saved_color);
  }
}

// The desktop colour for the next start, as start-up reads it.
void WriteConfiguration() {
  OpenForWriting(ConfigFile, "config.cfg");
  IOCheck();
  WriteInteger(ConfigFile, DesktopColor);
  WriteLineEnd(ConfigFile);
  IOCheck();
  CloseFile(ConfigFile);
  IOCheck();
}

}  // namespace

void EraseColorMark() {
  EraseMark(ColorMark());
}

void DrawColorMark() {
  DrawMark(ColorMark());
}

void ColorDialog() {
  const int16_t saved_color = DesktopColor;
  DrawDialog();
  OkPressed = false;
  CancelPressed = false;
  do {
    // The pointer is read only while the button is down.
    if (LeftButtonDown()) ActOnPress(saved_color);
  } while (!OkPressed && !CancelPressed);

  if (OkPressed && DesktopColor != saved_color) {
    MouseHide();
    SetFillStyle(SolidFill, DesktopColor);
    Bar(0, 0, GetMaxX(), GetMaxY() - kDesktopBottomMargin);
    WriteConfiguration();
    MouseShow();
  }
  if (CancelPressed) DesktopColor = saved_color;
}
