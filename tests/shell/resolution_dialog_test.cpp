#include "dialogs/resolution_dialog.h"

#include <gtest/gtest.h>

#include <sstream>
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
constexpr Area kDialog = kResolutionBoxArea;
Area MarkOf(int n) {
  const int y = 167 + 20 * n;
  return {204, y, 429, y + 15};
}
const std::string kOk = ClickAt(270, 305), kCancel = ClickAt(340, 305);

// Which marks are drawn, as a string of four: 'x' marked, '.' grey.
std::string Marks(const Picture& p) {
  std::string marks;
  for (int n = 1; n <= 4; ++n) {
    const Area m = MarkOf(n);
    const int a = PixelAt(p, m.x1, m.y1), b = PixelAt(p, m.x2, m.y2);
    marks += a == 0 && b == 0 ? 'x' : a == 7 && b == 7 ? '.' : '?';
  }
  return marks;
}

std::string DialogState() {
  std::ostringstream s;
  s << SelectedResolution << " " << OkPressed << CancelPressed << " " << GetMaxX() + 1 << "x"
    << GetMaxY() + 1;
  return s.str();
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
  EXPECT_EQ(CountColour(open, {209, 289, 429, 289}, 0), 221) << "separator, black";
  EXPECT_EQ(CountColour(open, {209, 290, 429, 290}, 15), 221) << "separator, white";
  EXPECT_EQ(PixelAt(open, 259, 299), 15) << "OK raised";
  EXPECT_EQ(PixelAt(open, 324, 299), 15) << "Zrusit raised";
  // The modes' names, the title, OK and "Zrusit", the task button's title.
  EXPECT_TRUE(MatchesReference(run.Shot("open"), "docs/resolution-dialog.png"));
}

TEST(ResolutionDialog, TheMarkedModeIsKeptByOkAndZrusitAndTheScreenModeStays) {
  const struct {
    const char* button;
    std::string click;
    const char* state;
  } cases[] = {{"OK", kOk, "3 10 640x480"}, {"Zrusit", kCancel, "3 01 640x480"}};
  for (const auto& c : cases) {
    ShellSetup setup{.script = "wait 100\n" + kOpen + ClickAt(300, 230) + "shot marked\n" +
                               c.click + "wait 100\nshot closed\nprobe state\n" + kOpen +
                               "shot again\n"};
    setup.probes["state"] = DialogState;
    const ShellRun run = RunShell(setup);
    ASSERT_TRUE(run.failures.empty()) << c.button;
    EXPECT_EQ(Marks(run.Screen("marked")), "..x.") << c.button;
    EXPECT_EQ(run.probes.at("state")[0], c.state) << c.button;
    const Picture& closed = run.Screen("closed");
    EXPECT_EQ(CountColour(closed, kDialog, kDesktop), PixelCount(kDialog)) << c.button;
    EXPECT_EQ(CountColour(closed, {50, 463, 150, 477}, 7), 101 * 15)
        << c.button << ": no task button";
    EXPECT_EQ(Marks(run.Screen("again")), "..x.") << c.button << ": the next opening";
  }
}

// One press after another; each line says what SelectedResolution is afterwards.
TEST(ResolutionDialog, EachModeAnswersInItsMarkRectangleAndTheButtonsInTheirWholeArea) {
  const struct {
    const char* what;
    int x, y;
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
      {"between the buttons", 314, 305, 2},
      {"outside the dialog", 100, 100, 2},
      {"entry 4's bottom-right corner", 429, 262, 4},
      {"the marked entry again", 300, 250, 4},
  };
  ShellSetup setup{.script = "wait 100\n" + kOpen};
  for (const auto& p : presses) setup.script += ClickAt(p.x, p.y) + "probe state\n";
  setup.script += "shot after\n" + ClickAt(304, 316) + "probe state\n";
  setup.probes["state"] = DialogState;
  const ShellRun run = RunShell(setup);
  ASSERT_TRUE(run.failures.empty());
  const auto& states = run.probes.at("state");
  ASSERT_EQ(states.size(), std::size(presses) + 1);
  for (std::size_t i = 0; i < std::size(presses); ++i)
    EXPECT_EQ(states[i], std::to_string(presses[i].selected) + " 00 640x480") << presses[i].what;
  EXPECT_EQ(Marks(run.Screen("after")), "...x");
  EXPECT_EQ(states.back(), "4 10 640x480") << "OK's bottom-right corner";
}

TEST(ResolutionDialog, AHeldButtonActsOnWhatItIsReadOnAndThenOnlyOnTheRelease) {
  ShellSetup setup{.script = "wait 100\n" + kOpen +
                             // Pressed on entry 2, dragged over entry 4: only entry 2.
                             At(300, 210) + "down left\nwait 20\n" + At(300, 250) +
                             "up left\nwait 20\nprobe state\n" +
                             // Pressed on the face, dragged onto entry 3, then entry 1.
                             At(300, 275) + "down left\nwait 20\n" + At(300, 230) + At(300, 190) +
                             "up left\nwait 20\nprobe state\n" +
                             // Pressed on the face, dragged onto Zrusit.
                             At(300, 275) + "down left\nwait 20\n" + At(340, 305) +
                             "up left\nwait 100\nprobe state\n"};
  setup.probes["state"] = DialogState;
  const ShellRun run = RunShell(setup);
  ASSERT_TRUE(run.failures.empty());
  EXPECT_EQ(run.probes.at("state"),
            (std::vector<std::string>{"2 00 640x480", "3 00 640x480", "3 01 640x480"}));
}

}  // namespace
