/*
 * Runs the start menu through scripted mouse input and checks the screenshots pixel by pixel
 * together with four state variables sampled inside the shell. WithState attaches the probe to a
 * script, the script's "probe state" lines take the samples, and StatesOf or StateOf fetches them
 * after the run. The waits are part of the tests: the panel and its submenu are drawn by timed
 * wipes, so a shot taken earlier or later shows a different stage. State and picture are checked
 * separately because they can differ, for instance when an entry number outlives the panel that
 * showed it.
 */
#include "startmenu/start_menu.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "reference_check.h"
#include "shell_harness.h"
#include "startmenu/tracking.h"

namespace {

constexpr int kDesktop = 3;  // the harness's config.cfg

// The start button clicked at 100 ms; the panel is complete well before 400 ms.
constexpr char kOpenMenu[] = "wait 100\nclick 20 470\nwait 300\n";
// Then resting on "Programy" until its submenu is complete.
constexpr char kOpenPrograms[] = "move 50 385\nwait 1200\n";

constexpr Rect kPanel = kStartPanelArea;
constexpr Rect kPrograms = kProgramsPanelArea;
// The entries, top to bottom, as a user sees them at 640x480.
constexpr Rect kEntries[] = {
    {6, 349, 122, 362}, {6, 379, 122, 392}, {6, 399, 122, 412},
    {6, 419, 122, 432}, {6, 439, 122, 452},
};

// The start menu's state, read inside the shell.
struct MenuState {
  // The defaults describe a closed menu before any entry was touched. The expectations name just
  // the fields that differ from that.
  bool menu_open = false;
  bool programs_open = false;
  int item = 0;  // the highlighted entry, 0: none
  bool quit = false;
  // All four fields are compared, so a field left out of an expected value is still checked, as
  // false or 0.
  bool operator==(const MenuState&) const = default;
};
std::ostream& operator<<(std::ostream& out, const MenuState& s) {
  return out << "{menu_open " << s.menu_open << ", programs_open " << s.programs_open << ", item "
             << s.item << ", quit " << s.quit << "}";
}
MenuState ReadMenuState() {
  return {MenuOpen, ProgramsOpen, HighlightedItem, QuitRequested};
}

// The probe's name must match the "probe state" lines in the scripts and the name StatesOf asks
// for.
ShellSetup WithState(const std::string& script) {
  ShellSetup setup{.script = script};
  AddProbe(setup, "state", ReadMenuState);
  return setup;
}
std::vector<MenuState> StatesOf(const ShellRun& run) {
  return run.Probed<MenuState>("state");
}
MenuState StateOf(const ShellRun& run) {
  const std::vector<MenuState> states = StatesOf(run);
  // A run without samples gives item -1, which no expected state has. Its menu_open is false,
  // though, the same as a closed menu, so a test that looks at that flag alone has to make sure
  // first that a sample was taken.
  return states.empty() ? MenuState{.item = -1} : states.at(0);
}

// The top row of the grey that has grown at column x from the panel's bottom.
int GreyTop(const Picture& p, int x) {
  // The bottom row is taken as grey without a look. The climb ends at the first pixel of another
  // colour, and the test for y > 0 keeps it from reading above the picture. If nothing has grown
  // yet, the result is kPanel.y2 itself.
  int y = kPanel.y2;
  while (y > 0 && PixelAt(p, x, y - 1) == 7) --y;
  return y;
}

TEST(StartMenuPanel, PressingShowsTheButtonPressedAndTheReleaseBringsThePanel) {
  // The press and the release are separate steps here, so that the state between them can be seen:
  // menu_open is already true while the button is held, although the panel is not drawn until the
  // release.
  ShellRun run =
      RunShell(WithState("wait 100\nmove 20 470\ndown left\nwait 500\nshot held\n"
                         "probe state\nup left\nwait 300\nshot open\nprobe state\n"));
  ASSERT_TRUE(run.failures.empty());
  const Picture& held = run.Screen("held");
  EXPECT_EQ(PixelAt(held, 4, 463), 0) << "start button pressed";
  EXPECT_EQ(PixelAt(held, 46, 477), 15) << "start button pressed";
  // The area ends at row 459 because the panel's last rows, 460 to 462, lie over the taskbar,
  // which is never in the desktop colour there.
  EXPECT_TRUE(AllColour(held, {4, 344, 125, 459}, kDesktop)) << "no panel while the button is held";
  const Picture& open = run.Screen("open");
  EXPECT_EQ(PixelAt(open, 4, 463), 0) << "the button stays pressed while the menu is open";
  EXPECT_EQ(StatesOf(run),
            (std::vector<MenuState>{MenuState{.menu_open = true}, MenuState{.menu_open = true}}))
      << "the click that opens does not close";
}

TEST(StartMenuPanel, AClickBesideTheStartButtonOpensNothing) {
  // The first three points lie one pixel to the right of, left of and above the start button, the
  // last one far out on the desktop. Only the first pair names its type; the list takes its
  // element type from it and the others are converted.
  for (const auto& [x, y] : {std::pair{47, 470}, {3, 470}, {20, 462}, {300, 200}}) {
    ShellRun run = RunShell(
        WithState("wait 100\nshot before\n" + Click(x, y) + "wait 300\nshot after\nprobe state\n"));
    EXPECT_EQ(StateOf(run), (MenuState{})) << x << "," << y;
    EXPECT_EQ(run.Screen("after"), run.Screen("before")) << x << "," << y;
  }
}

TEST(StartMenuPanel, HasItsFrameSeparatorBlueArrowsAndLabelsInsideTheEntries) {
  const ShellRun run = RunShell({.script = std::string(kOpenMenu) + "shot open\n"});
  const Picture& p = run.Screen("open");
  const struct {
    int x, y, color;
    const char* what;
  } cases[] = {
      {4, 344, 15, "top-left corner"},
      {125, 344, 15, "top-right corner, white"},
      {4, 462, 15, "bottom-left corner"},
      {125, 462, 0, "bottom-right corner"},
      {5, 461, 7, "face"},
      {8, 368, 15, "separator, white above"},
      {8, 369, 0, "separator, black below"},
      {120, 368, 15, "separator's right end"},
      {121, 368, 7, "beyond the separator"},
      {7, 368, 7, "before the separator"},
      {118, 382, 1, "Programy arrow"},
      {120, 384, 1, "Programy arrow tip"},
      {118, 402, 1, "Nastavenia arrow"},
      {118, 362, 7, "no arrow on O firme R.O.V."},
      {60, 459, 7, "the panel lies on the taskbar's top edge"},
      {3, 460, 15, "the taskbar's top edge left of the panel"},
      {126, 460, 15, "and right of it"},
      {126, 400, kDesktop, "desktop beside the panel"},
  };
  for (const auto& c : cases) EXPECT_EQ(PixelAt(p, c.x, c.y), c.color) << c.what;
  // Inside the frame: grey, black labels only within their entries, the separator,
  // and blue only in the two arrows.
  constexpr Rect kArrows[] = {{118, 382, 120, 386}, {118, 402, 120, 406}};
  // The colour rule in the loop would also accept an arrow with pixels missing, since grey is
  // allowed everywhere. Counting the blue pixels closes that gap.
  int blue = 0;
  // The loops leave out the outermost rows and columns, which are the white and black frame.
  for (int y = kPanel.y1 + 1; y < kPanel.y2; ++y)
    for (int x = kPanel.x1 + 1; x < kPanel.x2; ++x) {
      // The separator's white and black rows would break the colour rule below; the table above
      // has already sampled them.
      if (y == 368 || y == 369) continue;
      const int c = PixelAt(p, x, y);
      bool in_entry = false, in_arrow = false;
      for (const Rect& e : kEntries) in_entry |= e.Contains(x, y);
      for (const Rect& a : kArrows) in_arrow |= a.Contains(x, y);
      blue += c == 1;
      // Black is allowed anywhere within an entry, so this finds text that runs out of its entry
      // but not a wrong label. The labels themselves are left to the comparison with the reference
      // picture.
      EXPECT_TRUE(c == 7 || (c == 0 && in_entry) || (c == 1 && in_arrow))
          << "colour " << c << " at " << x << "," << y;
    }
  EXPECT_EQ(blue, 18) << "two arrows of nine pixels";
  // The labels, and all the rest as the README shows it.
  EXPECT_TRUE(MatchesReference(run.Shot("open"), "docs/pictures/start-menu.png"));
}

TEST(StartMenuPanel, WipesUpwardsOutOfTheTaskbar) {
  // The button goes up at 150 ms; the wipe then grows one row a millisecond.
  const ShellRun run =
      RunShell({.script = "wait 100\nclick 20 470\nwait 30\nshot early\nwait 40\nshot later\n"
                          "wait 200\nshot done\n"});
  const Picture& early = run.Screen("early");
  const Picture& later = run.Screen("later");
  // About 30 rows are expected at the first shot and about 70 at the second, out of the panel's
  // 119. The limits below are looser than that, at least 11 rows at first and then more than 30
  // further ones, so small timing differences do not fail the test.
  const int early_top = GreyTop(early, 60), later_top = GreyTop(later, 60);
  EXPECT_GT(early_top, kPanel.y1);
  EXPECT_LT(early_top, kPanel.y2 - 10);
  EXPECT_LT(later_top, early_top - 30) << "grown by about a row a millisecond";
  EXPECT_GT(later_top, kPanel.y1);
  for (const Picture* p : {&early, &later}) {
    const int top = GreyTop(*p, 60);
    // The solid grey reaches down to (125, 462), the corner that is black once the frame is drawn.
    // That is what shows that the frame has not been started.
    EXPECT_TRUE(AllColour(*p, RectOf(4, top, 125, kPanel.y2), 7)) << "full width, no frame yet";
    EXPECT_TRUE(AllColour(*p, RectOf(4, kPanel.y1, 125, top - 1), kDesktop)) << "nothing above";
    EXPECT_EQ(PixelAt(*p, 126, 461), 7) << "the taskbar beside it";
  }
  EXPECT_EQ(PixelAt(run.Screen("done"), 125, 462), 0) << "the frame comes after the wipe";
}

// The same point can close the menu in one set and keep it open in the other. At (200, 400) a
// click closes the menu when only the panel is shown, but lands on the submenu when that is open.
// Points on both sides of a border, such as (250, 439) and (251, 379), pin down where an area
// ends.
TEST(StartMenuDismiss, ClosesOnlyOutsideTheMenuByItsTwoSetsOfAreas) {
  const struct {
    int x, y;
    bool programs;  // with the submenu shown
    bool closes;
    const char* what;
  } cases[] = {
      {200, 343, false, true, "above the panel"},
      {0, 0, false, true, "top-left corner of the screen"},
      {126, 400, false, true, "right of the panel"},
      {639, 462, false, true, "right of the panel, its bottom row"},
      {47, 470, false, true, "taskbar right of the start button"},
      {49, 463, false, true, "taskbar strip x 47 to 51"},
      {639, 479, false, true, "bottom-right corner"},
      {100, 344, false, false, "the panel's top edge"},
      {3, 400, false, false, "beside the panel"},
      {0, 479, false, false, "beside the start button"},
      {20, 470, false, false, "the start button"},
      {46, 479, false, false, "below the start button"},
      {30, 478, false, false, "below the start button"},
      {60, 370, false, false, "below the separator"},
      {60, 368, false, false, "the separator"},
      {60, 395, false, false, "a gap between entries"},
      {123, 400, false, false, "the panel's right margin"},
      {200, 400, false, true, "where the submenu would be"},
      // With the submenu.
      {200, 319, true, true, "above the submenu"},
      {127, 343, true, true, "above the panel"},
      {128, 328, true, true, "above the submenu's left edge"},
      {251, 379, true, true, "right of the submenu"},
      {200, 440, true, true, "below the submenu"},
      {126, 440, true, true, "below the submenu, beside the panel"},
      {52, 470, true, true, "taskbar right of the separator"},
      {125, 479, true, true, "taskbar under the panel's right end"},
      {200, 400, true, false, "on the submenu"},
      {128, 329, true, false, "submenu top-left"},
      {250, 439, true, false, "submenu bottom-right"},
      {126, 344, true, false, "between panel and submenu"},
      {127, 439, true, false, "between panel and submenu, lowest row"},
      {47, 463, true, false, "taskbar strip x 47 to 51"},
      {51, 479, true, false, "taskbar strip x 47 to 51"},
      {3, 400, true, false, "beside the panel"},
      {20, 470, true, false, "the start button"},
      {46, 479, true, false, "below the start button"},
      {60, 370, true, false, "below the separator"},
  };
  for (const auto& c : cases) {
    // Every case gets its own run, since a click that closes the menu would spoil the start of the
    // next one. The pointer is moved and given 50 ms before the click, so that the menu can react
    // to the new position first.
    const std::string script = std::string(kOpenMenu) + (c.programs ? kOpenPrograms : "") +
                               Move(c.x, c.y) + "wait 50\n" + Click(c.x, c.y) +
                               "wait 100\nprobe state\n";
    ShellRun run = RunShell(WithState(script));
    // Without a sample StateOf would report a closed menu, and the cases that expect closing would
    // pass for the wrong reason.
    ASSERT_EQ(StatesOf(run).size(), 1u) << c.what;
    const MenuState state = StateOf(run);
    EXPECT_EQ(state.menu_open, !c.closes) << c.what;
    // Closing has to clear both flags. If the menu stays open, the submenu must be as it was
    // before the click.
    EXPECT_EQ(state.programs_open, !c.closes && c.programs)
        << c.what << " (" << c.x << "," << c.y << ")" << (c.programs ? " with the submenu" : "");
  }
}

TEST(StartMenuDismiss, ClosingRestoresTheTaskbarAndErasesPanelAndSubmenu) {
  for (const bool programs : {false, true}) {
    // The configured desktop colour is 5 rather than the usual 3, so erasing with a fixed colour
    // would be noticed. The shot before the opening serves as the pattern for the final
    // comparison.
    ShellRun run = RunShell({.script = "wait 100\nshot before\n" + std::string(kOpenMenu) +
                                       (programs ? kOpenPrograms : "") +
                                       "move 400 100\nwait 50\nclick 400 100\nwait 100\n"
                                       "shot after\n",
                             .config = "5\r\n"});
    const Picture& after = run.Screen("after");
    // One rectangle spans the panel and the submenu: it starts at the submenu's top row, 329, and
    // ends at row 459, right above the taskbar.
    EXPECT_TRUE(AllColour(after, {4, 329, 250, 459}, 5)) << programs << ": desktop colour";
    // The panel covered the taskbar's rows 460 to 462, so these have to be drawn again in their
    // own colours, not in the desktop's.
    EXPECT_TRUE(AllColour(after, {0, 460, 200, 460}, 15)) << programs << ": the taskbar's top edge";
    EXPECT_TRUE(AllColour(after, {0, 461, 200, 462}, 7)) << programs << ": its grey rows";
    EXPECT_EQ(after, run.Screen("before")) << programs << ": as before, the button raised";
  }
}

TEST(StartMenuDismiss, TheNextOpeningShowsNoSubmenuAndUsesTheFirstSet) {
  // Closed with the submenu shown, opened again: the taskbar strip at x 49 now closes it.
  ShellRun run = RunShell(WithState(std::string(kOpenMenu) + kOpenPrograms +
                                    "move 400 100\nwait 50\nclick 400 100\nwait 100\n" +
                                    "click 20 470\nwait 300\nshot again\nprobe state\n"
                                    "click 49 470\nwait 100\nprobe state\n"));
  EXPECT_TRUE(AllColour(run.Screen("again"), kPrograms, kDesktop));
  // The item stays 2 through closing and reopening, although nothing is highlighted in the new
  // panel. At x 49 the click closes the menu because the submenu is gone; with the submenu shown,
  // the strip from 47 to 51 would have kept it open.
  EXPECT_EQ(StatesOf(run), (std::vector<MenuState>{MenuState{.menu_open = true, .item = 2},
                                                   MenuState{.item = 2}}));
}

TEST(StartMenuEntries, HighlightedAndPressedLooks) {
  // The button is held for the second shot and the first probe. This separates the pressed look,
  // with the menu still open, from the effect of the release.
  ShellRun run = RunShell(WithState(std::string(kOpenMenu) +
                                    "move 50 405\nwait 50\nshot highlighted\ndown left\nwait 50\n"
                                    "shot pressed\nprobe state\nup left\nwait 100\nprobe state\n"));
  ASSERT_TRUE(run.failures.empty());
  const Picture& hl = run.Screen("highlighted");
  const Picture& pressed = run.Screen("pressed");
  // "Nastavenia", (6, 399)-(122, 412).
  const struct {
    const Picture* p;
    int x, y, color;
    const char* what;
  } cases[] = {
      {&hl, 6, 399, 15, "highlighted: white top-left"},
      {&hl, 122, 399, 15, "highlighted: white top-right corner"},
      {&hl, 122, 412, 0, "highlighted: black bottom-right"},
      {&hl, 7, 411, 8, "highlighted: dark grey face"},
      {&hl, 118, 402, 15, "highlighted: white arrow"},
      {&hl, 120, 404, 15, "highlighted: white arrow tip"},
      {&hl, 118, 382, 1, "Programy stays normal, blue arrow"},
      {&pressed, 6, 399, 0, "pressed: black top-left"},
      {&pressed, 122, 412, 15, "pressed: white bottom-right"},
      {&pressed, 118, 402, 8, "pressed: the arrow has moved"},
      {&pressed, 119, 403, 15, "pressed: white arrow, one right and one down"},
      {&pressed, 121, 405, 15, "pressed: white arrow tip"},
  };
  for (const auto& c : cases) EXPECT_EQ(PixelAt(*c.p, c.x, c.y), c.color) << c.what;
  // The pressed label is the highlighted one, one pixel right and one down.
  int label = 0;
  // The area keeps clear of the entry's border and of the arrow, which starts at x 118. Shifted by
  // one pixel it reaches (111, 411), still inside the border, so the only white pixels compared
  // are those of the label.
  for (int y = 400; y <= 410; ++y)
    for (int x = 7; x <= 110; ++x) {
      label += PixelAt(hl, x, y) == 15;
      EXPECT_EQ(PixelAt(hl, x, y) == 15, PixelAt(pressed, x + 1, y + 1) == 15) << x << "," << y;
    }
  // Two blank entries would also match each other pixel for pixel. Requiring more than 20 white
  // pixels makes sure that there was a label to compare.
  EXPECT_GT(label, 20);
  EXPECT_EQ(StatesOf(run),
            (std::vector<MenuState>{MenuState{.menu_open = true, .item = 3}, MenuState{.item = 3}}))
      << "pressed until the release, then closed";
}

TEST(StartMenuEntries, LeavingKeepsTheHighlightUntilAnotherEntryAndAcrossReopening) {
  // The pointer goes from "Napoveda" to the desktop, to "Vypnut", and out again for the click that
  // closes the menu. After the reopening it rests on "Programy", so the remembered entry 5 gets
  // replaced by 2.
  ShellRun run = RunShell(WithState(
      std::string(kOpenMenu) + "move 50 425\nwait 50\nmove 300 200\nwait 50\nshot left\n" +
      "probe state\nmove 50 445\nwait 50\nshot next\nmove 300 200\nwait 50\n" +
      "click 300 200\nwait 100\nprobe state\nclick 20 470\nwait 300\nshot reopened\n"
      "probe state\nmove 50 385\nwait 1200\nshot programs\nprobe state\n"));
  EXPECT_EQ(PixelAt(run.Screen("left"), 6, 419), 15) << "Napoveda stays highlighted";
  EXPECT_EQ(PixelAt(run.Screen("next"), 6, 419), 7) << "normal again";
  EXPECT_EQ(PixelAt(run.Screen("next"), 6, 439), 15) << "Vypnut highlighted";
  // Row 439 is the top edge of "Vypnut" and would be white if it were highlighted. The third
  // sample still has item 5, so the number is kept while the new panel ignores it.
  EXPECT_TRUE(AllColour(run.Screen("reopened"), {6, 439, 122, 439}, 7))
      << "the new panel is normal";
  EXPECT_EQ(PixelAt(run.Screen("programs"), 6, 439), 7);
  EXPECT_EQ(StatesOf(run), (std::vector<MenuState>{
                               MenuState{.menu_open = true, .item = 4},
                               MenuState{.item = 5},
                               MenuState{.menu_open = true, .item = 5},
                               MenuState{.menu_open = true, .programs_open = true, .item = 2},
                           }));
}

TEST(StartMenuEntries, NastaveniaAndNapovedaCloseAndDoNothingElse) {
  // Row 405 lies in "Nastavenia", rows 399 to 412, and row 425 in "Napoveda", rows 419 to 432.
  for (const int y : {405, 425}) {
    // After the click the script waits half a second, which gives anything the entry might open
    // time to appear in the second shot.
    ShellRun run = RunShell(WithState("wait 100\nshot before\n" + std::string(kOpenMenu) +
                                      Move(50, y) + "wait 50\n" + Click(50, y) + "move 300 200\n" +
                                      "wait 500\nshot after\nprobe state\n"));
    EXPECT_TRUE(run.script_ended) << y;
    EXPECT_FALSE(run.exit_code) << y;
    EXPECT_FALSE(StateOf(run).menu_open) << y;
    EXPECT_FALSE(StateOf(run).programs_open) << y;
    EXPECT_EQ(run.Screen("after"), run.Screen("before")) << y << ": no dialog, nothing left";
  }
}

TEST(StartMenuEntries, VypnutShutsTheShellDown) {
  // The shot is taken while the button is down, so the shell must still be running then: the
  // release, not the press, shuts it down.
  const ShellRun run = RunShell({.script = std::string(kOpenMenu) + "move 50 445\nwait 50\n" +
                                           "down left\nwait 100\nshot held\nup left\nwait 100\n"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(PixelAt(run.Screen("held"), 6, 439), 0) << "pressed while the button is held";
  const std::string closing = "Normalne ukoncenie R.O.V. OS BETA1...\n";
  // The sizes are unsigned. With a console text shorter than the message, the subtraction below
  // would wrap round and substr would throw, so the test has to stop here.
  ASSERT_GE(run.console.size(), closing.size());
  EXPECT_EQ(run.console.substr(run.console.size() - closing.size()), closing);
}

TEST(StartMenuEntries, AHeldButtonChoosesTheEntryItIsMovedOnto) {
  // Held on a gap, which closes nothing, then slid onto "Napoveda".
  ShellRun run = RunShell(WithState(std::string(kOpenMenu) + "move 60 395\nwait 50\n" +
                                    "down left\nwait 50\nprobe state\nmove 50 425\nwait 50\n" +
                                    "shot held\nup left\nwait 100\nprobe state\n"));
  EXPECT_EQ(PixelAt(run.Screen("held"), 6, 419), 0) << "pressed at once";
  // On the gap no entry is highlighted, so the first sample has item 0. The release counts for the
  // entry under the pointer at that moment, not for the place where the button went down.
  EXPECT_EQ(StatesOf(run),
            (std::vector<MenuState>{MenuState{.menu_open = true}, MenuState{.item = 4}}));
}

TEST(StartMenuEntries, TheRightButtonDoesNothing) {
  ShellRun run = RunShell(WithState(std::string(kOpenMenu) + "move 50 425\nwait 50\n" +
                                    "shot highlighted\ndown right\nwait 100\nshot held\n" +
                                    "up right\nwait 100\nshot after\nprobe state\n"));
  // Whole screens are compared, so a pressed look, a closed menu or a menu opened elsewhere would
  // all be found.
  EXPECT_EQ(run.Screen("held"), run.Screen("highlighted"));
  EXPECT_EQ(run.Screen("after"), run.Screen("highlighted"));
  EXPECT_EQ(StateOf(run), (MenuState{.menu_open = true, .item = 4}));
}

TEST(StartMenuPrograms, OpensAfterTheHoverDelayWithItsWipe) {
  // The three shots come 500, 1025 and 1100 ms after the move onto "Programy": during the delay,
  // within the wipe and after it. Changing one wait moves all the shots that follow.
  ShellRun run = RunShell(WithState(std::string(kOpenMenu) +
                                    "move 50 385\nwait 500\nshot resting\nprobe state\n"
                                    "wait 525\nshot wiping\nwait 75\nshot open\n"));
  const Picture& resting = run.Screen("resting");
  EXPECT_TRUE(AllColour(resting, kPrograms, kDesktop)) << "not yet after half a second";
  EXPECT_EQ(PixelAt(resting, 6, 379), 15) << "Programy highlighted at once";
  EXPECT_EQ(PixelAt(resting, 118, 382), 15) << "with a white arrow";
  // The flag means that the submenu is on its way, not that it can be seen: at this point its area
  // is still empty desktop.
  EXPECT_EQ(StateOf(run), (MenuState{.menu_open = true, .programs_open = true, .item = 2}))
      << "set before drawing";
  const Picture& wiping = run.Screen("wiping");
  // The search begins at the submenu's left column and follows the grey to the right. Column 128
  // itself is not tested here but by the area check further down.
  int right = 128;
  while (PixelAt(wiping, right + 1, 400) == 7) ++right;
  // The limits mean that 84 to 117 of the submenu's 123 columns are drawn, so the wipe is well
  // advanced but not finished.
  EXPECT_GT(right, 210);
  EXPECT_LT(right, 245);
  EXPECT_TRUE(AllColour(wiping, RectOf(128, 329, right, 439), 7)) << "grey, no frame yet";
  EXPECT_TRUE(AllColour(wiping, RectOf(right + 1, 329, 250, 439), kDesktop));
  const Picture& open = run.Screen("open");
  EXPECT_EQ(PixelAt(open, 128, 329), 15);
  EXPECT_EQ(PixelAt(open, 250, 329), 15);
  EXPECT_EQ(PixelAt(open, 128, 439), 15);
  EXPECT_EQ(PixelAt(open, 250, 439), 0);
  EXPECT_EQ(PixelAt(open, 251, 400), kDesktop);
  // Five rows of black text, each within the frame; the pointer rests
  // elsewhere than in the README's picture.
  EXPECT_TRUE(MatchesReference(open, "docs/pictures/programs.png", kPrograms));
  // Column 128 belongs to the frame, so the empty margin is checked from 129 to 134.
  EXPECT_EQ(CountColour(open, {129, 330, 134, 438}, 0), 0) << "rows start at x 135";
}

TEST(StartMenuPrograms, LeavingDuringTheDelayStillEndsComplete) {
  // Each call is a fresh run that differs only in what happens after the pointer reaches
  // "Programy". It returns the picture and the state at the end.
  const auto submenu_of = [](const std::string& after_rest) {
    ShellRun run = RunShell(
        WithState(std::string(kOpenMenu) + "move 50 385\n" + after_rest + "shot s\nprobe state\n"));
    return std::pair{run.Screen("s"), StateOf(run)};
  };
  const auto [rested, rested_state] = submenu_of("wait 1200\nmove 300 200\nwait 10\n");
  // The shot follows 310 ms after the pointer came to rest, when an undisturbed submenu would not
  // have begun to show. It must be complete all the same, so leaving may not cancel the opening or
  // cut it off halfway.
  const auto [left, left_state] = submenu_of("wait 300\nmove 300 200\nwait 10\n");
  const auto [back, back_state] = submenu_of(
      "wait 300\nmove 300 200\nwait 10\nmove 50 385\n"
      "wait 1200\n");
  // The area has 123 by 111 pixels. ASSERT ends the test at the first difference instead of
  // reporting thousands of them.
  for (const Picture* p : {&left, &back})
    for (int y = kPrograms.y1; y <= kPrograms.y2; ++y)
      for (int x = kPrograms.x1; x <= kPrograms.x2; ++x)
        ASSERT_EQ(PixelAt(*p, x, y), PixelAt(rested, x, y)) << x << "," << y;
  EXPECT_EQ(left_state, (MenuState{.menu_open = true, .programs_open = true, .item = 2}));
  EXPECT_EQ(PixelAt(left, 6, 379), 15) << "Programy stays highlighted";

  // Gone onto "Nastavenia": shown complete and erased at once, in the desktop colour.
  ShellRun onto = RunShell(WithState(std::string(kOpenMenu) + "move 50 385\nwait 300\n" +
                                     "move 50 405\nwait 10\nshot s\nprobe state\n"));
  EXPECT_TRUE(AllColour(onto.Screen("s"), kPrograms, kDesktop));
  // The entry moved onto takes over: programs_open is false again and the item is 3, even though
  // the delay had not run out when the pointer left.
  EXPECT_EQ(StateOf(onto), (MenuState{.menu_open = true, .item = 3}));
}

TEST(StartMenuPrograms, MovingOntoNastaveniaErasesItInTheDesktopColour) {
  ShellSetup setup = WithState(std::string(kOpenMenu) + kOpenPrograms +
                               "move 50 405\nwait 50\nshot s\nprobe state\n");
  // Colour 12 differs from the default 3, so the erased area shows whether the configured colour
  // was used.
  setup.config = "12\r\n";
  ShellRun run = RunShell(setup);
  const Picture& p = run.Screen("s");
  EXPECT_TRUE(AllColour(p, kPrograms, 12));
  // The move has to redraw two entries besides erasing the submenu: the old one back to grey with
  // a blue arrow, and the new one with a white edge and arrow.
  EXPECT_EQ(PixelAt(p, 6, 379), 7) << "Programy normal again";
  EXPECT_EQ(PixelAt(p, 118, 382), 1) << "with its blue arrow";
  EXPECT_EQ(PixelAt(p, 6, 399), 15) << "Nastavenia highlighted";
  EXPECT_EQ(PixelAt(p, 118, 402), 15) << "with a white arrow";
  EXPECT_EQ(StateOf(run), (MenuState{.menu_open = true, .item = 3}));
}

TEST(StartMenuPrograms, AClickOnProgramyOrARowDoesNothing) {
  // The first click is split into press and release to see the pressed look in between. The point
  // (180, 360) lies inside the submenu, away from the panel's entries.
  ShellRun run = RunShell(WithState(std::string(kOpenMenu) + kOpenPrograms +
                                    "shot open\ndown left\nwait 50\nshot held\nup left\n" +
                                    "wait 50\nshot released\nprobe state\n" +
                                    "move 180 360\nwait 50\nshot on_row\nclick 180 360\n" +
                                    "wait 100\nshot clicked_row\nprobe state\n"));
  EXPECT_EQ(PixelAt(run.Screen("held"), 6, 379), 0) << "pressed while held";
  // The arrow's corner is at (118, 382) normally; pressed, it is one pixel further right and down.
  EXPECT_EQ(PixelAt(run.Screen("held"), 119, 383), 15) << "its arrow moved";
  EXPECT_EQ(run.Screen("released"), run.Screen("open")) << "highlighted again, submenu kept";
  EXPECT_EQ(run.Screen("on_row"), run.Screen("open")) << "no row highlights";
  EXPECT_EQ(run.Screen("clicked_row"), run.Screen("open"));
  // Both samples are the same: "Programy" stays the highlighted entry while the pointer is on a
  // row, and clicking either of them leaves both menus open.
  EXPECT_EQ(StatesOf(run), (std::vector<MenuState>{
                               MenuState{.menu_open = true, .programs_open = true, .item = 2},
                               MenuState{.menu_open = true, .programs_open = true, .item = 2}}));
}

}  // namespace
