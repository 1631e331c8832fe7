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

// Everything lies relative to the screen centre.
struct Swatch {
  std::string_view name;
  Rect bar;     // the colour, outlined in black
  Point label;  // the name, right of it
  Rect mark;    // around both; also where a press picks the colour
};

constexpr Swatch kSwatches[16] = {
    {"cierna", {-100, -90, -70, -77}, {-60, -90}, {-105, -92, 0, -75}},
    {"modra", {-100, -70, -70, -57}, {-60, -70}, {-105, -72, 0, -55}},
    {"zelena", {-100, -50, -70, -37}, {-60, -50}, {-105, -52, 0, -35}},
    {"tyrkysova", {-100, -30, -70, -17}, {-60, -30}, {-105, -32, 0, -15}},
    {"cervena", {-100, -10, -70, 3}, {-60, -10}, {-105, -12, 0, 5}},
    {"fialova", {-100, 10, -70, 23}, {-60, 10}, {-105, 8, 0, 25}},
    {"hneda", {-100, 30, -70, 43}, {-60, 30}, {-105, 28, 0, 45}},
    {"siva", {-100, 50, -70, 63}, {-60, 50}, {-105, 48, 0, 65}},
    {"seda", {20, -90, 50, -77}, {60, -90}, {15, -92, 120, -75}},
    {"modra", {20, -70, 50, -57}, {60, -70}, {15, -72, 120, -55}},
    {"zelena", {20, -50, 50, -37}, {60, -50}, {15, -52, 120, -35}},
    {"tyrkysova", {20, -30, 50, -17}, {60, -30}, {15, -32, 120, -15}},
    {"cervena", {20, -10, 50, 3}, {60, -10}, {15, -12, 120, 5}},
    {"ruzova", {20, 10, 50, 23}, {60, 10}, {15, 8, 120, 25}},
    {"zlta", {20, 30, 50, 43}, {60, 30}, {15, 28, 120, 45}},
    {"biela", {20, 50, 50, 63}, {60, 50}, {15, 48, 120, 65}},
};

constexpr std::string_view kTitle = "Farba pozadia";
// The frame is also the area the closing fills.
constexpr Rect kFrame = {-140, -120, 140, 120};
constexpr Rect kTitleStrip = {-139, -119, 139, -108};
constexpr Point kTitleAt = {-135, -120};
constexpr Point kOkAt = {-60, 85};
constexpr Point kCancelAt = {8, 85};
// Smaller than the buttons: their last five columns and rows do not answer.
constexpr Rect kOkHit = {-60, 85, -20, 97};
constexpr Rect kCancelHit = {8, 85, 48, 97};
constexpr Rect kSeparatorBlack = {-100, 70, 90, 70};
constexpr Rect kSeparatorWhite = {-100, 71, 90, 71};

// The last desktop row lies this far above MaxY; the taskbar starts below it.
constexpr int16_t kDesktopBottomMargin = 20;

// The mark of DesktopColor, if it names a swatch.
const Rect* ColorMark() {
  return DesktopColor >= 0 && DesktopColor < 16 ? &kSwatches[DesktopColor].mark : nullptr;
}

void DrawDialog() {
  MouseHide();
  ShowTaskButton(kTitle);
  DrawDialogFrame(kFrame, kTitleStrip, kTitleAt, kTitle);
  DrawButtonAt(kOkAt, DrawOkButton, kButtonRaised);
  DrawButtonAt(kCancelAt, DrawCancelButton, kButtonRaised);
  for (int16_t c = 0; c < 16; ++c) FillRect(AtCentre(kSwatches[c].bar), c);
  SetColor(0);
  for (const Swatch& swatch : kSwatches) {
    const Rect bar = AtCentre(swatch.bar);
    Rectangle(bar.x1, bar.y1, bar.x2, bar.y2);
  }
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(0);
  for (const Swatch& swatch : kSwatches) OutTextAt(swatch.label, swatch.name);
  DrawColorMark();
  DrawRule(AtCentre(kSeparatorBlack), 0);
  DrawRule(AtCentre(kSeparatorWhite), 15);
  MouseShow();
}

// The pressed button stays until the dialog area is filled with the colour
// the desktop is to keep.
void CloseDialog(int16_t color) {
  MouseHide();
  FillRect(AtCentre(kFrame), color);
  RemoveTaskButton();
  MouseShow();
}

// One look at a press; the swatches first, then the buttons, none overlapping.
void ActOnPress(int16_t saved_color) {
  MouseGetPos(MouseX, MouseY);
  for (int16_t c = 0; c < 16; ++c) {
    if (!MouseIn(AtCentre(kSwatches[c].mark))) continue;
    EraseColorMark();
    DesktopColor = c;
    DrawColorMark();
  }
  if (PressButtonIfHit(kOkHit, kOkAt, DrawOkButton)) {
    OkPressed = true;
    WaitForRelease();
    CloseDialog(DesktopColor);
  }
  if (PressButtonIfHit(kCancelHit, kCancelAt, DrawCancelButton)) {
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
