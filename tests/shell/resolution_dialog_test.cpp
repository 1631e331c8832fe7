/*
 * Drives the resolution dialog with scripted mouse input and checks it in two ways: by pixels and
 * colour counts in the screenshots, and by the dialog's global variables read inside the shell. A
 * script is joined from kOpen, clicks, and shot or probe lines. The probe has to be added to the
 * setup, under the name the script uses, before RunShell. Its values come back in script order, so
 * they can be compared with a table of steps.
 */
#include "dialogs/resolution_dialog.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dialogs/dialog_buttons.h"
#include "platform/graph.h"
#include "reference_check.h"
#include "shell_harness.h"

namespace {

constexpr int kDesktop = 3;  // the colour of the default config.cfg

// The desktop menu at (50, 50), then "Rozlisenie".
const std::string kOpen = ClickAt(50, 50, "right") + "wait 300\n" + ClickAt(60, 85) + "wait 100\n";

// 640x480: the centre is (319, 239).
constexpr Rect kDialog = kResolutionBoxArea;
// Entries count from 1 and start 20 rows apart, but a mark is 16 rows high: entry 1 covers rows
// 187 to 202 and entry 2 starts at 207, which leaves the four gap rows 203 to 206.
Rect MarkOf(int n) {
  const int y = 167 + 20 * n;
  return RectOf(204, y, 429, y + 15);
}
const std::string kOk = ClickAt(270, 305), kCancel = ClickAt(340, 305);

// Which marks are drawn, as a string of four: 'x' marked, '.' grey.
std::string Marks(const Picture& p) {
  std::string marks;
  for (int n = 1; n <= 4; ++n) {
    const Rect m = MarkOf(n);
    // Two opposite corners are sampled. If they disagree or have another colour, the entry becomes
    // '?', which no expected string contains, so a half-drawn mark fails the test.
    const int a = PixelAt(p, m.x1, m.y1), b = PixelAt(p, m.x2, m.y2);
    marks += a == 0 && b == 0 ? 'x' : a == 7 && b == 7 ? '.' : '?';
  }
  return marks;
}

// The marked mode, which button closed the dialog and the screen's size,
// read inside the shell.
struct ResolutionState {
  int selected;
  bool ok, cancel;
  int width, height;
  bool operator==(const ResolutionState&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ResolutionState& s) {
  return out << "{selected " << s.selected << ", ok " << s.ok << ", cancel " << s.cancel
             << ", screen " << s.width << "x" << s.height << "}";
}
ResolutionState ReadState() {
  // GetMaxX and GetMaxY give the last coordinates, so 639 and 479 become 640 and 480. The values
  // must stay in the order of the struct's fields.
  return {SelectedResolution, OkPressed, CancelPressed, GetMaxX() + 1, GetMaxY() + 1};
}

TEST(ResolutionDialog, ShowsTheFourModesWithTheFirstMarkedAfterStartUp) {
  // The pointer where the README's picture has it.
  const ShellRun run =
      RunShell({.script = "wait 100\n" + kOpen + "move 420 380\nwait 50\nshot open\n"});
  ASSERT_TRUE(run.failures.empty());
  const Picture& open = run.Screen("open");
  EXPECT_EQ(Marks(open), "x...");
  EXPECT_EQ(PixelAt(open, kDialog.x1, kDialog.y1), 15);
  EXPECT_EQ(PixelAt(open, kDialog.x2, kDialog.y2), 0);
  // Both ends count: 429 - 209 + 1 = 221, so the whole line must have the colour.
  EXPECT_EQ(CountColour(open, {209, 289, 429, 289}, 0), 221) << "separator, black";
  EXPECT_EQ(CountColour(open, {209, 290, 429, 290}, 15), 221) << "separator, white";
  EXPECT_EQ(PixelAt(open, 259, 299), 15) << "OK raised";
  EXPECT_EQ(PixelAt(open, 324, 299), 15) << "Zrusit raised";
  // The modes' names, the title, OK and "Zrusit", the task button's title.
  EXPECT_TRUE(MatchesReference(run.Shot("open"), "docs/pictures/resolution-dialog.png"));
}

TEST(ResolutionDialog, TheMarkedModeIsKeptByOkAndZrusitAndTheScreenModeStays) {
  const struct {
    const char* button;
    std::string click;
    ResolutionState state;
  } cases[] = {{"OK", kOk, {3, true, false, 640, 480}},
               {"Zrusit", kCancel, {3, false, true, 640, 480}}};
  for (const auto& c : cases) {
    // The second opening checks the kept choice as it is drawn. The probe comes before it, while
    // ok and cancel still tell how the first dialog was closed.
    ShellSetup setup{.script = "wait 100\n" + kOpen + ClickAt(300, 230) + "shot marked\n" +
                               c.click + "wait 100\nshot closed\nprobe state\n" + kOpen +
                               "shot again\n"};
    AddProbe(setup, "state", ReadState);
    const ShellRun run = RunShell(setup);
    ASSERT_TRUE(run.failures.empty()) << c.button;
    EXPECT_EQ(Marks(run.Screen("marked")), "..x.") << c.button;
    EXPECT_EQ(run.Probed<ResolutionState>("state"), std::vector{c.state}) << c.button;
    const Picture& closed = run.Screen("closed");
    EXPECT_EQ(CountColour(closed, kDialog, kDesktop), PixelCount(kDialog)) << c.button;
    EXPECT_EQ(CountColour(closed, {50, 463, 150, 477}, 7), 101 * 15)
        << c.button << ": no task button";
    EXPECT_EQ(Marks(run.Screen("again")), "..x.") << c.button << ": the next opening";
  }
}

// One press after another; each line says what SelectedResolution is afterwards.
TEST(ResolutionDialog, EachModeAnswersInItsMarkRectangleOnly) {
  const struct {
    const char* what;
    int x, y;
    // The presses share one open dialog, so a miss is expected to keep the value of the row before
    // it. Reordering the rows changes what they must expect.
    int selected;
  } presses[] = {
      {"entry 3's left margin", 204, 230, 3},
      {"entry 1's right margin", 429, 190, 1},
      {"the first of four gap rows", 300, 203, 1},
      {"the last of them", 300, 206, 1},
      {"entry 2's top row", 300, 207, 2},
      {"the gap row right above entry 3", 300, 226, 2},
      {"left of the marks", 203, 230, 2},
      {"right of them", 430, 230, 2},
      {"the empty face", 300, 275, 2},
      {"outside the dialog", 100, 100, 2},
      {"entry 4's bottom-right corner", 429, 262, 4},
      {"the marked entry again", 300, 250, 4},
  };
  ShellSetup setup{.script = "wait 100\n" + kOpen};
  for (const auto& p : presses) setup.script += ClickAt(p.x, p.y) + "probe state\n";
  setup.script += "shot after\n";
  AddProbe(setup, "state", ReadState);
  const ShellRun run = RunShell(setup);
  ASSERT_TRUE(run.failures.empty());
  const auto states = run.Probed<ResolutionState>("state");
  ASSERT_EQ(states.size(), std::size(presses));
  // Both button flags must stay false throughout, even after the press outside the dialog, which
  // may not close it.
  for (std::size_t i = 0; i < std::size(presses); ++i)
    EXPECT_EQ(states[i], (ResolutionState{presses[i].selected, false, false, 640, 480}))
        << presses[i].what;
  EXPECT_EQ(Marks(run.Screen("after")), "...x");
}

}  // namespace
