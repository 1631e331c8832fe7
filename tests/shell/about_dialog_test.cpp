/*
 * Runs the shell on input scripts and checks the About dialog from outside, by pictures of the
 * screen, and from inside, by a probe of two flags. A test builds its script on kOpenAbout, passes
 * it to WithState, which adds the probe, and reads the flags back with StateOf after RunShell.
 * Screen() pictures leave the pointer out, so they compare equal after it has moved, while Shot()
 * keeps it in.
 */
#include "dialogs/about_dialog.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "dialogs/dialog_buttons.h"
#include "reference_check.h"
#include "shell_harness.h"
#include "startmenu/start_menu.h"

namespace {

constexpr int kDesktop = 3;  // the harness's config.cfg

// The start menu opened and "O firme R.O.V." clicked; the pointer is left
// on the desktop below the dialog.
constexpr char kOpenAbout[] =
    "wait 100\nclick 20 470\nwait 300\nmove 50 355\nwait 50\nclick 50 355\nmove 300 400\n"
    "wait 100\n";

constexpr Rect kBox = kAboutBoxArea;
constexpr Rect kTaskButton = kTaskButtonArea;
constexpr Rect kTrayFace = kClockFaceArea;

// Whether OK closed the dialog and whether the start menu is open, read
// inside the shell.
struct AboutState {
  bool ok_pressed, menu_open;
  bool operator==(const AboutState&) const = default;
};
std::ostream& operator<<(std::ostream& out, const AboutState& s) {
  return out << "{ok_pressed " << s.ok_pressed << ", menu_open " << s.menu_open << "}";
}
AboutState ReadState() {
  return {OkPressed, MenuOpen};
}
// The start menu is closed in both states, since choosing the entry calls CloseStartMenu before
// AboutDialog.
constexpr AboutState kStillOpen = {.ok_pressed = false, .menu_open = false};
constexpr AboutState kClosedByOk = {.ok_pressed = true, .menu_open = false};

// The probe fires where the script says "probe state", so a script that is to report its flags
// needs that line.
ShellSetup WithState(const std::string& script) {
  ShellSetup setup{.script = script};
  AddProbe(setup, "state", ReadState);
  return setup;
}
// Takes the probe's first record; with none, both flags come back false.
AboutState StateOf(const ShellRun& run) {
  const std::vector<AboutState> states = run.Probed<AboutState>("state");
  return states.empty() ? AboutState{} : states.at(0);
}

TEST(AboutDialog, OpensFromTheStartMenuWithItsTitleContactsGrooveAndOk) {
  // The pointer rests on OK as in the README's picture.
  ShellRun run = RunShell(
      WithState(std::string(kOpenAbout) + "move 180 322\nwait 50\nshot open\nprobe state\n"));
  ASSERT_TRUE(run.failures.empty());
  // Every pixel: the box, its title strip, contacts, groove and raised OK,
  // the task button pressed with its title, the start menu gone.
  EXPECT_TRUE(MatchesReference(run.Shot("open"), "docs/pictures/about.png"));
  EXPECT_EQ(StateOf(run), kStillOpen);
}

// OK spans x 149 to 194 and y 309 to 326, edges included: two opposite corners close the dialog,
// one pixel beyond an edge does not.
TEST(AboutDialog, OkAnswersOnlyWithinItsButton) {
  const struct {
    int x, y;
    bool closes;
  } cases[] = {{149, 309, true},  {194, 326, true},  {148, 309, false}, {195, 326, false},
               {149, 308, false}, {194, 327, false}, {300, 250, false}};
  for (const auto& c : cases) {
    // The picture "held" is taken before the release, because the release closes the dialog and
    // the sunken OK goes with it.
    ShellRun run = RunShell(WithState(std::string(kOpenAbout) + "shot open\nmove " +
                                      std::to_string(c.x) + " " + std::to_string(c.y) +
                                      "\ndown left\nwait 50\nshot held\nup left\nwait 100\n" +
                                      "shot after\nprobe state\n"));
    const std::string where = std::to_string(c.x) + "," + std::to_string(c.y);
    EXPECT_EQ(PixelAt(run.Screen("held"), 149, 309), c.closes ? 0 : 15) << where << ": pressed";
    EXPECT_EQ(StateOf(run), c.closes ? kClosedByOk : kStillOpen) << where;
    if (!c.closes) {
      EXPECT_EQ(run.Screen("after"), run.Screen("open")) << where;
    }
  }
}

// Holding the button while the pointer is on OK is enough: in the third case the press starts at x
// 300, beyond 194, and counts once the pointer slides onto OK.
TEST(AboutDialog, ThePressChoosesAndAnyReleaseCloses) {
  const struct {
    const char* what;
    const char* input;
  } cases[] = {
      {"released on OK", "move 170 318\ndown left\nwait 50\nup left\n"},
      {"released far away", "move 170 318\ndown left\nwait 50\nmove 600 20\nwait 50\nup left\n"},
      {"pressed beside, slid onto OK",
       "move 300 318\ndown left\nwait 50\nmove 170 318\nwait 50\n"
       "up left\n"},
  };
  for (const auto& c : cases) {
    // The flags are probed before the start menu is opened a second time, so menu_open is still
    // false. That second opening is there to show that later redraws do not bring the separator
    // back.
    ShellRun run =
        RunShell(WithState("wait 100\nshot desktop\n" + std::string(kOpenAbout) + c.input +
                           "wait 100\nshot after\nprobe state\n" +
                           "click 20 470\nwait 300\nclick 400 100\nwait 100\n" + "shot later\n"));
    EXPECT_EQ(StateOf(run), kClosedByOk) << c.what;
    const Picture& after = run.Screen("after");
    EXPECT_TRUE(AllColour(after, kBox, kDesktop)) << c.what << ": nothing restored under the box";
    EXPECT_TRUE(AllColour(after, kTaskButton, 7)) << c.what << ": the separator has gone as well";
    // Without this, a separator that was never drawn would pass the check above.
    EXPECT_EQ(PixelAt(run.Screen("desktop"), 50, 470), 8) << c.what << ": it was there before";
    EXPECT_TRUE(AllColour(run.Screen("later"), kTaskButton, 7)) << c.what << ": and stays gone";
  }
}

TEST(AboutDialog, TheRightButtonDoesNothing) {
  ShellRun run = RunShell(WithState(std::string(kOpenAbout) +
                                    "shot open\nmove 170 318\nwait 50\ndown right\nwait 50\n" +
                                    "shot held\nup right\nwait 100\nshot after\nprobe state\n"));
  EXPECT_EQ(run.Screen("held"), run.Screen("open"));
  EXPECT_EQ(run.Screen("after"), run.Screen("open"));
  EXPECT_EQ(StateOf(run), kStillOpen);
}

// From 10:59:30, the 40 s wait carries the clock past 11:00:10 with the dialog open. The tray must
// still read 10:59 then, and 11:00 about 100 ms after the click on OK.
TEST(AboutDialog, TheMainLoopResumesWithTheMenuClosed) {
  // The clock stands still while the dialog is open and catches up after.
  ShellRun run =
      RunShell(WithState("time 10:59:30\n" + std::string(kOpenAbout) +
                         "shot first\nwait 40000\nshot open\nclick 170 318\n" +
                         "wait 100\nshot closed\nclick 20 470\nwait 300\nprobe state\n"));
  EXPECT_TRUE(MatchesReference(run.Screen("first"), "tests/reference/tray-1059.png", kTrayFace));
  EXPECT_TRUE(MatchesReference(run.Screen("open"), "tests/reference/tray-1059.png", kTrayFace))
      << "10:59 for 40 s";
  EXPECT_TRUE(MatchesReference(run.Screen("closed"), "tests/reference/tray-1100.png", kTrayFace))
      << "11:00 once closed";
  // OkPressed stays true after the dialog has gone.
  EXPECT_EQ(StateOf(run), (AboutState{.ok_pressed = true, .menu_open = true}))
      << "the menu opens again";
}

}  // namespace
