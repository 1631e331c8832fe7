#include "dialogs/resolution_dialog.h"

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

int16_t SelectedResolution;

namespace {

// Everything lies relative to the screen centre.
struct Mode {
  std::string_view text;
  Point text_at;
  Rect mark;  // also where a press picks the mode
};

// Entry n is kModes[n - 1].
constexpr Mode kModes[4] = {
    {"640x480 - 16 farieb", {-110, -50}, {-115, -52, 110, -37}},
    {"640x480 - 256 farieb", {-110, -30}, {-115, -32, 110, -17}},
    {"800x600 - 256 farieb", {-110, -10}, {-115, -12, 110, 3}},
    {"1024x768 - 256 farieb", {-110, 10}, {-115, 8, 110, 23}},
};

constexpr std::string_view kTitle = "Rozlisenie";
// The frame is also the area the closing fills.
constexpr Rect kFrame = {-140, -90, 140, 90};
constexpr Rect kTitleStrip = {-139, -89, 139, -78};
constexpr Point kTitleAt = {-135, -90};
constexpr Rect kSeparatorBlack = {-110, 50, 110, 50};
constexpr Rect kSeparatorWhite = {-110, 51, 110, 51};
constexpr Point kOkAt = {-60, 60};
constexpr Point kCancelAt = {5, 60};
// Here the whole button answers.
constexpr Rect kOkHit = {-60, 60, -15, 77};
constexpr Rect kCancelHit = {5, 60, 50, 77};

// The mark of SelectedResolution, if it names a mode.
const Rect* ResolutionMark() {
  return SelectedResolution >= 1 && SelectedResolution <= 4 ? &kModes[SelectedResolution - 1].mark
                                                            : nullptr;
}

void DrawDialog() {
  MouseHide();
  ShowTaskButton(kTitle);
  DrawDialogFrame(kFrame, kTitleStrip, kTitleAt, kTitle);
  DrawRule(AtCentre(kSeparatorBlack), 0);
  DrawRule(AtCentre(kSeparatorWhite), 15);
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(0);
  for (const Mode& mode : kModes) OutTextAt(mode.text_at, mode.text);
  DrawResolutionMark();
  DrawButtonAt(kOkAt, DrawOkButton, kButtonRaised);
  DrawButtonAt(kCancelAt, DrawCancelButton, kButtonRaised);
  MouseShow();
}

// One look at a press; the buttons first, then the entries, none overlapping.
void ActOnPress() {
  MouseGetPos(MouseX, MouseY);
  if (PressButtonIfHit(kOkHit, kOkAt, DrawOkButton)) {
    WaitForRelease();
    OkPressed = true;
  }
  if (PressButtonIfHit(kCancelHit, kCancelAt, DrawCancelButton)) {
    WaitForRelease();
    CancelPressed = true;
  }
  for (int16_t n = 1; n <= 4; ++n) {
    if (!MouseIn(AtCentre(kModes[n - 1].mark))) continue;
    EraseResolutionMark();
    SelectedResolution = n;
    DrawResolutionMark();
  }
}

}  // namespace

void EraseResolutionMark() {
  EraseMark(ResolutionMark());
}

void DrawResolutionMark() {
  DrawMark(ResolutionMark());
}

// No other mode is offered by this release's graphics.
void ApplyResolution() {}

void ResolutionDialog() {
  OkPressed = false;
  CancelPressed = false;
  DrawDialog();
  do {
    // The pointer is read only while the button is down.
    if (LeftButtonDown()) ActOnPress();
  } while (!OkPressed && !CancelPressed);

  // The pressed button stays until the dialog is gone.
  MouseHide();
  RemoveTaskButton();
  FillRect(AtCentre(kFrame), DesktopColor);
  MouseShow();
  if (OkPressed) ApplyResolution();
}
