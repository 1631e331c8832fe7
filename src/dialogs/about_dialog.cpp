#include "dialogs/about_dialog.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "desktop/geometry.h"
#include "desktop/push_buttons.h"
#include "desktop/shell_state.h"
#include "desktop/task_button.h"
#include "desktop/wait_for_release.h"
#include "dialogs/about_contacts.h"
#include "dialogs/dialog_buttons.h"
#include "dialogs/dialog_layout.h"
#include "platform/graph.h"
#include "platform/mouse.h"

namespace {

// The texts joined at compile time, so drawing them allocates nothing.
template <std::size_t... N>
constexpr auto Join(const char (&... parts)[N]) {
  std::array<char, (N + ...) - sizeof...(N) + 1> joined{};
  std::size_t at = 0;
  for (std::string_view part : {std::string_view(parts, N - 1)...})
    for (char c : part) joined[at++] = c;
  return joined;
}

template <std::size_t N>
constexpr std::string_view View(const std::array<char, N>& text) {
  return {text.data(), N - 1};
}

constexpr auto kLine1 = Join("Kontakt: e-mail: ", kContactEmail);
constexpr auto kLine2 = Join("web: ", kContactWeb);
constexpr auto kLine3 = Join("tel: ", kFirstContactName, " - ", kFirstContactPhone);
constexpr auto kLine4 = Join(kSecondContactName, " - ", kSecondContactPhone);

// Positions relative to the screen's centre, as the tables of about_dialog.h are.
constexpr Rect kTitleStrip = {-199, -99, 199, -88};
constexpr Point kTitleAt = {-195, -100};
constexpr Rect kGrooveBlack = {-180, 50, 178, 50};
constexpr Rect kGrooveWhite = {-180, 51, 178, 51};

struct ContactLine {
  std::string_view text;
  Point at;
};
// Lines 2 and 3 line up; line 1 starts further left, line 4 further right.
constexpr ContactLine kContactLines[] = {
    {View(kLine1), {-180, -70}},
    {View(kLine2), {-113, -50}},
    {View(kLine3), {-113, -20}},
    {View(kLine4), {-87, 20}},
};

constexpr char kTaskTitle[] = "O firme R.O.V.";
constexpr char kTitle[] = "O firme R.O.V. software";

void DrawAboutDialog() {
  ShowTaskButton(kTaskTitle);
  DrawDialogFrame(kAboutBox, kTitleStrip, kTitleAt, kTitle);
  SetColor(0);
  SetTextStyle(SmallFont, HorizDir, 4);
  for (const ContactLine& line : kContactLines) OutTextAt(line.at, line.text);
  // A sunken groove across the box above the button.
  DrawRule(AtCentre(kGrooveBlack), 0);
  DrawRule(AtCentre(kGrooveWhite), 15);
  DrawButtonAt(kAboutOkAt, DrawOkButton, kButtonRaised);
}

}  // namespace

void AboutDialog() {
  // The whole dialog is drawn before the pointer shows again.
  MouseHide();
  OkPressed = false;
  DrawAboutDialog();
  MouseShow();

  while (!OkPressed) {
    // The pointer is read only while the button is down; a press elsewhere
    // is not waited for.
    if (!LeftButtonDown()) continue;
    MouseGetPos(MouseX, MouseY);
    if (!PressButtonIfHit(kAboutOkHit, kAboutOkAt, DrawOkButton)) continue;
    // Chosen on the press: releasing anywhere closes the dialog.
    WaitForRelease();
    MouseHide();
    DrawButtonAt(kAboutOkAt, DrawOkButton, kButtonRaised);
    MouseShow();
    OkPressed = true;
  }

  // Nothing under the box was saved: it becomes plain desktop. The task
  // button's grey also takes the taskbar's separator with it for good.
  MouseHide();
  RemoveTaskButton();
  FillRect(AtCentre(kAboutBox), DesktopColor);
  MouseShow();
}
