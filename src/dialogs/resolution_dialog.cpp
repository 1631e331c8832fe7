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

// Relative to the screen centre, as the tables of resolution_dialog.h are.
constexpr std::string_view kTitle = "Rozlisenie";
constexpr Rect kTitleStrip = {-139, -89, 139, -78};
constexpr Point kTitleAt = {-135, -90};
constexpr Rect kSeparatorBlack = {-110, 50, 110, 50};
constexpr Rect kSeparatorWhite = {-110, 51, 110, 51};

// The mark of SelectedResolution, if it names a mode.
const Rect* ResolutionMark() {
  return SelectedResolution >= 1 && SelectedResolution <= 4
             ? &kResolutionModes[SelectedResolution - 1].mark
             : nullptr;
}

void DrawDialog() {
  MouseHide();
  ShowTaskButton(kTitle);
  DrawDialogFrame(kResolutionFrame, kTitleStrip, kTitleAt, kTitle);
  DrawRule(AtCentre(kSeparatorBlack), 0);
  DrawRule(AtCentre(kSeparatorWhite), 15);
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(0);
  for (const ResolutionMode& mode : kResolutionModes) OutTextAt(mode.text_at, mode.text);
  DrawResolutionMark();
  DrawButtonAt(kResolutionOkAt, DrawOkButton, kButtonRaised);
  DrawButtonAt(kResolutionCancelAt, DrawCancelButton, kButtonRaised);
  MouseShow();
}

// One look at a press; the buttons first, then the entries, none overlapping.
void ActOnPress() {
  MouseGetPos(MouseX, MouseY);
  if (PressButtonIfHit(kResolutionOkHit, kResolutionOkAt, DrawOkButton)) {
    WaitForRelease();
    OkPressed = true;
  }
  if (PressButtonIfHit(kResolutionCancelHit, kResolutionCancelAt, DrawCancelButton)) {
    WaitForRelease();
    CancelPressed = true;
  }
  for (int16_t n = 1; n <= 4; ++n) {
    if (!MouseIn(AtCentre(kResolutionModes[n - 1].mark))) continue;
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
  FillRect(AtCentre(kResolutionFrame), DesktopColor);
  MouseShow();
  if (OkPressed) ApplyResolution();
}
