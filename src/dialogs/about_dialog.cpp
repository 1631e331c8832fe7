#include "about_dialog.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "desktop/bevel.h"
#include "desktop/geometry.h"
#include "desktop/push_buttons.h"
#include "desktop/task_button.h"
#include "dialogs/about_contacts.h"
#include "dialogs/dialog_buttons.h"
#include "platform/graph.h"
#include "platform/mouse.h"
#include "shell/startup.h"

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

// Positions relative to the screen's centre.
struct CentreRect {
  int16_t dx1, dy1, dx2, dy2;
};
struct CentrePoint {
  int16_t dx, dy;
};

constexpr CentreRect kBox = {-200, -100, 200, 100};
constexpr CentreRect kTitleStrip = {-199, -99, 199, -88};
constexpr CentrePoint kTitleAt = {-195, -100};
constexpr CentreRect kGroove = {-180, 50, 178, 51};  // black row above white
constexpr CentreRect kOkButton = {-170, 70, -125, 87};

struct ContactLine {
  std::string_view text;
  CentrePoint at;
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

int16_t X(int16_t dx) {
  return CenterX + dx;
}
int16_t Y(int16_t dy) {
  return CenterY + dy;
}
Rect Resolve(const CentreRect& r) {
  return {X(r.dx1), Y(r.dy1), X(r.dx2), Y(r.dy2)};
}

void DrawAboutDialog() {
  ShowTaskButton(kTaskTitle);
  const Rect box = Resolve(kBox);
  Bevel(box.x1, box.y1, box.x2, box.y2, 15, 0, 7);
  const Rect strip = Resolve(kTitleStrip);
  SetFillStyle(SolidFill, 4);
  Bar(strip.x1, strip.y1, strip.x2, strip.y2);
  SetTextStyle(SmallFont, HorizDir, 4);
  SetColor(15);
  OutTextXY(X(kTitleAt.dx), Y(kTitleAt.dy), kTitle);
  SetColor(0);
  SetTextStyle(SmallFont, HorizDir, 4);
  for (const ContactLine& line : kContactLines) OutTextXY(X(line.at.dx), Y(line.at.dy), line.text);
  // A sunken groove across the box above the button.
  const Rect groove = Resolve(kGroove);
  SetColor(0);
  Line(groove.x1, groove.y1, groove.x2, groove.y1);
  SetColor(15);
  Line(groove.x1, groove.y2, groove.x2, groove.y2);
  DrawOkButton(X(kOkButton.dx1), Y(kOkButton.dy1), 1);
}

}  // namespace

void AboutDialog() {
  // The whole dialog is drawn before the pointer shows again.
  MouseHide();
  OkPressed = false;
  DrawAboutDialog();
  MouseShow();

  const Rect ok = Resolve(kOkButton);
  while (!OkPressed) {
    // The pointer is read only while the button is down; a press elsewhere
    // is not waited for.
    if (!LeftButtonDown()) continue;
    MouseGetPos(MouseX, MouseY);
    if (!MouseIn(ok)) continue;
    MouseHide();
    DrawOkButton(ok.x1, ok.y1, 2);
    MouseShow();
    // Chosen on the press: releasing anywhere closes the dialog.
    while (LeftButtonDown()) {
    }
    MouseHide();
    DrawOkButton(ok.x1, ok.y1, 1);
    MouseShow();
    OkPressed = true;
  }

  // Nothing under the box was saved: it becomes plain desktop. The task
  // button's grey also takes the taskbar's separator with it for good.
  MouseHide();
  RemoveTaskButton();
  const Rect box = Resolve(kBox);
  SetFillStyle(SolidFill, DesktopColor);
  Bar(box.x1, box.y1, box.x2, box.y2);
  MouseShow();
}
