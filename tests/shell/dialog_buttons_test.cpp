// What the colour and the resolution dialogs share: OK and Zrusit answer
// within their own hit rectangles only, and a held button acts on what it is
// read on and then only on the release. One table row a dialog.
#include "dialogs/dialog_buttons.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/shell_state.h"
#include "dialogs/color_dialog.h"
#include "dialogs/resolution_dialog.h"
#include "shell_harness.h"

namespace {

struct Spot {
  int x, y;
};

// The dialog's choice and which button closed it, read inside the shell.
struct ButtonsState {
  int choice;
  bool ok, cancel;
  bool operator==(const ButtonsState&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ButtonsState& s) {
  return out << "{choice " << s.choice << ", ok " << s.ok << ", cancel " << s.cancel << "}";
}

struct DialogCase {
  const char* name;
  std::string open;  // from the fresh desktop to the open dialog
  ButtonsState (*read)();
  int opening_choice;
  // Where each button answers, both corners included, at 640x480.
  Rect ok, cancel;
  // Places on or beside a button that must not answer.
  std::vector<Spot> misses;
  // Pressed on choice a and dragged over choice b: a is chosen. Pressed on
  // the empty face and dragged onto choice c and then d: c is. Then onto OK.
  Spot a, b, face, c, d;
  int a_choice, c_choice;
};

Spot BottomRight(const Rect& r) {
  return {r.x2, r.y2};
}

void PrintTo(const DialogCase& dialog, std::ostream* out) {
  *out << dialog.name;
}

ButtonsState ColourState() {
  return {DesktopColor, OkPressed, CancelPressed};
}
ButtonsState ResolutionState() {
  return {SelectedResolution, OkPressed, CancelPressed};
}

const DialogCase kDialogs[] = {
    {.name = "Colour",
     // The desktop menu at (50, 50), then "Farba plochy".
     .open =
         "wait 100\n" + ClickAt(50, 50, "right") + "wait 300\n" + ClickAt(60, 60) + "wait 100\n",
     .read = ColourState,
     .opening_choice = 3,
     // Smaller than the buttons: their bottom-right corners do not answer.
     .ok = AtScreenCentre(kColorOkHit),
     .cancel = AtScreenCentre(kColorCancelHit),
     .misses = {BottomRight(PushButtonArea(kColorOkAt)),
                BottomRight(PushButtonArea(kColorCancelAt))},
     .a = {250, 170},
     .b = {250, 190},
     .face = {300, 140},
     .c = {250, 250},
     .d = {250, 230},
     .a_choice = 1,
     .c_choice = 5},
    {.name = "Resolution",
     // The desktop menu at (50, 50), then "Rozlisenie".
     .open =
         "wait 100\n" + ClickAt(50, 50, "right") + "wait 300\n" + ClickAt(60, 85) + "wait 100\n",
     .read = ResolutionState,
     .opening_choice = 1,
     // The whole of each button answers, and nothing between them.
     .ok = AtScreenCentre(kResolutionOkHit),
     .cancel = AtScreenCentre(kResolutionCancelHit),
     .misses = {{314, 305}},
     .a = {300, 210},
     .b = {300, 250},
     .face = {300, 275},
     .c = {300, 230},
     .d = {300, 190},
     .a_choice = 2,
     .c_choice = 3},
};

class DialogButtons : public testing::TestWithParam<DialogCase> {};

ShellRun RunDialog(const DialogCase& dialog, const std::string& script) {
  ShellSetup setup{.script = dialog.open + script};
  AddProbe(setup, "state", dialog.read);
  return RunShell(setup);
}

std::string Where(Spot s) {
  std::ostringstream where;
  where << "(" << s.x << ", " << s.y << ")";
  return where.str();
}

TEST_P(DialogButtons, EachButtonAnswersWithinItsHitRectangleOnly) {
  const DialogCase& dialog = GetParam();
  const struct {
    const char* name;
    Rect hit;
    ButtonsState closed;
  } buttons[] = {
      {"OK", dialog.ok, {dialog.opening_choice, true, false}},
      {"Zrusit", dialog.cancel, {dialog.opening_choice, false, true}},
  };
  const ButtonsState open = {dialog.opening_choice, false, false};
  for (const auto& button : buttons) {
    const Rect h = button.hit;
    // One pixel beyond each corner, on each side, and the dialog's own misses.
    std::vector<Spot> misses = dialog.misses;
    for (const Spot corner :
         {Spot{h.x1, h.y1}, Spot{h.x2, h.y1}, Spot{h.x1, h.y2}, Spot{h.x2, h.y2}}) {
      misses.push_back({corner.x == h.x1 ? corner.x - 1 : corner.x + 1, corner.y});
      misses.push_back({corner.x, corner.y == h.y1 ? corner.y - 1 : corner.y + 1});
    }
    std::string script;
    for (const Spot miss : misses) script += ClickAt(miss.x, miss.y) + "probe state\n";
    const ShellRun missed = RunDialog(dialog, script);
    ASSERT_TRUE(missed.failures.empty()) << button.name;
    const std::vector<ButtonsState> states = missed.Probed<ButtonsState>("state");
    ASSERT_EQ(states.size(), misses.size()) << button.name;
    for (std::size_t i = 0; i < misses.size(); ++i)
      EXPECT_EQ(states[i], open) << button.name << " at " << Where(misses[i]);
    // Each corner answers.
    for (const Spot corner :
         {Spot{h.x1, h.y1}, Spot{h.x2, h.y1}, Spot{h.x1, h.y2}, Spot{h.x2, h.y2}}) {
      const ShellRun hit =
          RunDialog(dialog, ClickAt(corner.x, corner.y) + "wait 100\nprobe state\n");
      ASSERT_TRUE(hit.failures.empty()) << button.name;
      EXPECT_EQ(hit.Probed<ButtonsState>("state"), std::vector<ButtonsState>{button.closed})
          << button.name << " at " << Where(corner);
    }
  }
}

TEST_P(DialogButtons, AHeldButtonActsOnWhatItIsReadOnAndThenOnlyOnTheRelease) {
  const DialogCase& d = GetParam();
  const ShellRun run = RunDialog(d, At(d.a.x, d.a.y) + "down left\nwait 20\n" + At(d.b.x, d.b.y) +
                                        "up left\nwait 20\nprobe state\n" + At(d.face.x, d.face.y) +
                                        "down left\nwait 20\n" + At(d.c.x, d.c.y) +
                                        At(d.d.x, d.d.y) + "up left\nwait 20\nprobe state\n" +
                                        At(d.face.x, d.face.y) + "down left\nwait 20\n" +
                                        At(d.ok.x1, d.ok.y1) + "up left\nwait 100\nprobe state\n");
  ASSERT_TRUE(run.failures.empty());
  EXPECT_EQ(run.Probed<ButtonsState>("state"), (std::vector<ButtonsState>{
                                                   {d.a_choice, false, false},
                                                   {d.c_choice, false, false},
                                                   {d.c_choice, true, false},
                                               }))
      << "pressed on " << Where(d.a) << " and dragged; pressed on the face and dragged onto "
      << Where(d.c) << " and " << Where(d.d) << "; pressed on the face and dragged onto OK";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogButtons, testing::ValuesIn(kDialogs),
                         [](const testing::TestParamInfo<DialogCase>& dialog) {
                           return std::string(dialog.param.name);
                         });

}  // namespace
