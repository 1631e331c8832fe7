/*
 * Drives the desktop's right-click menu with mouse scripts and checks it by pixels, reference
 * pictures and the probed PopupState. The scripts open the panel with a right click, let
 * kSlideDone pass so that it has finished growing, then move or press. The positions follow from
 * the click: the panel covers 91 by 51 pixels from the pointer down and to the right, with the
 * items at fixed offsets inside. Pixels show whether the panel is on the screen, while the probed
 * state tells where it was opened and whether the menu is done.
 */
#include "dialogs/desktop_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "popup_script.h"
#include "reference_check.h"
#include "shell_harness.h"

namespace {

constexpr int kDesktop = 3;  // the colour of the default config.cfg

TEST(DesktopMenu, OpensOnlyWhereTheWholePanelFitsAboveTheTaskbar) {
  // The panel ends 90 columns right of and 50 rows below the click. From (549, 409) that is (639,
  // 459), the last column and the last row above the taskbar; one pixel further either way would
  // not fit.
  const struct {
    const char* what;
    int x, y;
    bool opens;
  } cases[] = {
      {"the opening area's far corner", 549, 409, true},
      {"one column right of it", 550, 409, false},
      {"one row below it", 549, 410, false},
      {"the screen's top-left corner", 0, 0, true},
  };
  for (const auto& c : cases) {
    const ShellRun run = RightClickOnce(c.x, c.y);
    ASSERT_TRUE(run.failures.empty()) << c.what;
    const Picture& after = run.Screen("after");
    if (c.opens) {
      // The click position becomes the panel's top-left corner and is kept in the state.
      EXPECT_EQ(PopupStateOf(run), (PopupState{.x = c.x, .y = c.y})) << c.what;
      EXPECT_EQ(PixelAt(after, c.x, c.y), 15) << c.what << ": raised frame, top-left";
      EXPECT_EQ(PixelAt(after, c.x + 90, c.y + 50), 0) << c.what << ": bottom-right";
      EXPECT_EQ(PixelAt(after, c.x + 91, c.y + 10), kDesktop) << c.what;
    } else {
      EXPECT_EQ(PopupStateOf(run), (PopupState{.done = true})) << c.what << ": nothing changes";
      // The whole pictures are compared, so a stray pixel anywhere fails the case.
      EXPECT_EQ(after, run.Screen("before")) << c.what << ": nothing is drawn";
    }
  }
  // At the far corner the panel reaches the screen's edge and the last desktop row.
  const ShellRun run =
      RunShell({.script = "wait 100\n" + RightClick(549, 409) + kSlideDone + "shot open\n"});
  EXPECT_EQ(PixelAt(run.Screen("open"), 639, 459), 0);
  EXPECT_EQ(PixelAt(run.Screen("open"), 600, 460), 15) << "the taskbar's top line stays";
}

TEST(DesktopMenu, SlidesDownFromThePointerThenShowsBothItemsNormal) {
  const ShellRun run = RunShell({.script = "wait 100\n" + At(200, 100) +
                                           "down right\nwait 30\nshot mid\nup right\n" +
                                           kSlideDone + "shot open\n"});
  ASSERT_TRUE(run.failures.empty());
  const Picture& mid = run.Screen("mid");
  // Ten of the 51 rows have grown after 30 ms, each over the panel's full width.
  EXPECT_EQ(CountColour(mid, {200, 100, 290, 105}, 7), 91 * 6);
  // Rows 106 to 114 are left unchecked, so the panel's lower edge may vary by a few rows with the
  // timing. The rows checked above are grey over their full width, though row 100 is white once
  // the panel is open: the frame is not there yet during the slide.
  EXPECT_EQ(CountColour(mid, {200, 115, 290, 150}, kDesktop), 91 * 36);
  // Shot holds the picture with the pointer and Screen the one without it, so the two differ only
  // if the pointer is visible at that moment.
  EXPECT_NE(run.Shot("mid"), mid) << "the pointer shows between the steps";

  const Picture& open = run.Screen("open");
  // The separator is a white line on row 122 above a black one on row 123, both from column 205 to
  // 285. Pixels just past an end pin its length.
  const struct {
    int x, y, colour;
    const char* what;
  } pixels[] = {
      {200, 100, 15, "frame top-left"},
      {290, 100, 15, "frame top-right"},
      {200, 150, 15, "frame bottom-left"},
      {290, 150, 0, "frame bottom-right"},
      {201, 101, 7, "face"},
      {205, 122, 15, "separator, white, left end"},
      {285, 122, 15, "white, right end"},
      {286, 122, 7, "beyond the white line"},
      {205, 123, 0, "separator, black"},
      {285, 123, 0, "black, right end"},
      {204, 123, 7, "before the black line"},
      {203, 105, 7, "item 1 normal"},
      {203, 130, 7, "item 2 normal"},
  };
  for (const auto& p : pixels) EXPECT_EQ(PixelAt(open, p.x, p.y), p.colour) << p.what;
  EXPECT_TRUE(MatchesReference(open, "tests/reference/desktop-menu-items.png"))
      << "both items' labels, neither highlighted";
  // The area leaves out the white frame edges. The separator accounts for 285 - 205 + 1 = 81
  // pixels, so white label text, the sign of a highlighted item, would raise the count.
  EXPECT_EQ(CountColour(open, {202, 102, 288, 148}, 15), 81 * 1) << "only the white separator";
}

TEST(DesktopMenu, TheHighlightFollowsTheItemsAndStaysElsewhere) {
  // Panel at (200, 100): item 1 is (203, 105)-(285, 118), item 2 (203, 130)-(285, 143).
  const ShellRun run =
      RunShell({.script = "wait 100\n" + RightClick(200, 100) + kSlideDone + At(220, 110) +
                          "shot on1\n" + At(287, 125) + "shot margin\n" + At(400, 300) +
                          "shot outside\n" + At(220, 135) + "shot on2\n"});
  ASSERT_TRUE(run.failures.empty());
  // A highlighted item has a raised frame, white top-left and black bottom-right, around a fill
  // that is no longer the face's grey. The columns 203 and 285 are fixed, so both helpers work
  // only for a panel opened at x = 200.
  const auto highlighted = [](const Picture& p, int y1, int y2) {
    return PixelAt(p, 203, y1) == 15 && PixelAt(p, 285, y2) == 0 && PixelAt(p, 204, y1 + 1) != 7;
  };
  const auto normal = [](const Picture& p, int y1, int y2) {
    return PixelAt(p, 203, y1) == 7 && PixelAt(p, 285, y2) == 7;
  };
  // The pointer goes from item 1 to the panel's right margin and then off the panel with no button
  // down. Neither move may clear the highlight or close the menu.
  for (const char* shot : {"on1", "margin", "outside"}) {
    EXPECT_TRUE(highlighted(run.Screen(shot), 105, 118)) << shot;
    EXPECT_TRUE(normal(run.Screen(shot), 130, 143)) << shot;
  }
  EXPECT_TRUE(MatchesReference(run.Screen("on1"), "tests/reference/desktop-menu-item-1.png"))
      << "white text on the highlight";
  EXPECT_TRUE(normal(run.Screen("on2"), 105, 118)) << "the other item's highlight removes it";
  EXPECT_TRUE(highlighted(run.Screen("on2"), 130, 143));
}

// Panel at (50, 50): item 1 (53, 55)-(135, 68), item 2 (53, 80)-(135, 93); the
// dialogs lie right of it.
TEST(DesktopMenu, APressOnAnItemChoosesItWhereverTheButtonIsReleased) {
  // Each item's frame is given by its top and bottom rows, since both items span columns 53 to
  // 135.
  const struct {
    const char* what;
    int x, y;
    int item_top, item_bottom;
    int dialog_x, dialog_y;  // its frame's top-left corner
    const char* pressed;     // the screen while it is held
  } cases[] = {
      {"\"Farba plochy\" opens the colour dialog", 60, 60, 55, 68, 179, 119,
       "tests/reference/desktop-menu-pressed-1.png"},
      {"\"Rozlisenie\" opens the resolution dialog", 60, 85, 80, 93, 179, 149,
       "tests/reference/desktop-menu-pressed-2.png"},
  };
  for (const auto& c : cases) {
    // The button goes down on the item and up at (400, 400), far from it, so a choice made on the
    // release would open no dialog.
    ShellSetup setup{.script = "wait 100\n" + RightClick(50, 50) + kSlideDone + At(c.x, c.y) +
                               "down left\nwait 20\nshot pressed\n" + At(400, 400) +
                               "up left\nwait 100\nshot dialog\nprobe state\n"};
    AddProbe(setup, "state", ReadPopupState);
    const ShellRun run = RunShell(setup);
    ASSERT_TRUE(run.failures.empty()) << c.what;
    const Picture& pressed = run.Screen("pressed");
    // Pressing swaps the frame's colours: the top-left corner, white on a highlighted item, turns
    // black and the bottom-right turns white.
    EXPECT_EQ(PixelAt(pressed, 53, c.item_top), 0) << c.what << ": sunken frame";
    EXPECT_EQ(PixelAt(pressed, 135, c.item_bottom), 15) << c.what;
    EXPECT_TRUE(MatchesReference(pressed, c.pressed)) << c.what << ": white text";
    // Row 75 lies between the items and below the separator's rows 72 and 73, so it shows the
    // plain face for as long as the panel is there.
    EXPECT_EQ(PixelAt(pressed, 100, 75), 7) << c.what << ": still open while held";
    const Picture& dialog = run.Screen("dialog");
    // The panel ends at column 140 and the dialogs begin at 179, so its whole area has to be
    // desktop again.
    EXPECT_EQ(CountColour(dialog, {50, 50, 140, 100}, kDesktop), 91 * 51) << c.what << ": erased";
    EXPECT_EQ(PixelAt(dialog, c.dialog_x, c.dialog_y), 15) << c.what;
    // The row above the corner is still desktop, which pins the dialog's top edge.
    EXPECT_EQ(PixelAt(dialog, c.dialog_x, c.dialog_y - 1), kDesktop) << c.what;
    EXPECT_EQ(PixelAt(dialog, 50, 463), 0) << c.what << ": its task button";
    EXPECT_EQ(PopupStateOf(run), (PopupState{.done = true, .x = 50, .y = 50})) << c.what;
  }
}

TEST(DesktopMenu, PressesInThePanelOffTheItemsAndRightPressesOnThemDoNothing) {
  // Three actions share one menu: a left press on the margin at column 137, past the items' last
  // column 135; a right press on item 1; and a left press on the margin dragged onto item 2. The
  // first two must leave the panel open or the third would have nothing to choose.
  ShellSetup setup{.script = "wait 100\n" + RightClick(50, 50) + kSlideDone + At(137, 75) +
                             "down left\nwait 20\nshot margin\nup left\n" + At(60, 60) +
                             "down right\nwait 20\nshot right\nup right\nwait 20\n" + At(137, 75) +
                             "down left\n" + At(60, 85) +
                             "wait 20\nshot dragged\nup left\nwait 100\nshot dialog\n"};
  const ShellRun run = RunShell(setup);
  ASSERT_TRUE(run.failures.empty());
  EXPECT_EQ(PixelAt(run.Screen("margin"), 50, 50), 15) << "still open";
  EXPECT_EQ(PixelAt(run.Screen("margin"), 179, 119), kDesktop) << "no dialog";
  // White at the item's top-left corner means raised; a pressed item would be black there.
  EXPECT_EQ(PixelAt(run.Screen("right"), 53, 55), 15) << "item 1 highlighted, not pressed";
  EXPECT_EQ(PixelAt(run.Screen("right"), 179, 119), kDesktop) << "no dialog";
  // Held down from the margin onto item 2: chosen as soon as it is read there.
  EXPECT_EQ(PixelAt(run.Screen("dragged"), 53, 80), 0) << "item 2 pressed";
  // The two dialogs start on different rows, 149 here and 119 for the colour dialog, so this
  // corner tells which item was chosen.
  EXPECT_EQ(PixelAt(run.Screen("dialog"), 179, 149), 15) << "the resolution dialog";
}

TEST(DesktopMenu, APressOutsideClosesItWithoutWaitingForTheRelease) {
  const struct {
    const char* button;
    bool reopens;  // the main loop takes the held button as a click of its own
  } cases[] = {{"left", false}, {"right", true}};
  for (const auto& c : cases) {
    // The shot after 5 ms catches the closing while the button is still down. The second wait
    // gives a new panel time to finish sliding before the later shot and the probe, which both
    // come ahead of the release.
    ShellSetup setup{.script = "wait 100\n" + RightClick(50, 50) + kSlideDone + At(300, 300) +
                               "down " + c.button + "\nwait 5\nshot held\n" + kSlideDone +
                               "shot later\nprobe state\nup " + c.button + "\n"};
    AddProbe(setup, "state", ReadPopupState);
    const ShellRun run = RunShell(setup);
    ASSERT_TRUE(run.failures.empty()) << c.button;
    EXPECT_EQ(CountColour(run.Screen("held"), {50, 50, 140, 100}, kDesktop), 91 * 51)
        << c.button << ": closed while the button is held";
    EXPECT_EQ(PixelAt(run.Screen("later"), 179, 119), kDesktop) << c.button << ": no dialog";
    // (300, 300) lies within the opening area, so the held right button puts a new panel's white
    // corner there.
    EXPECT_EQ(PixelAt(run.Screen("later"), 300, 300), c.reopens ? 15 : kDesktop) << c.button;
    // Closing by a press outside does not set done, as choosing an item does. The left case keeps
    // the old position, so the state alone cannot tell this closed menu from one still open at
    // (50, 50).
    EXPECT_EQ(PopupStateOf(run),
              (c.reopens ? PopupState{.x = 300, .y = 300} : PopupState{.x = 50, .y = 50}))
        << c.button;
  }
}

TEST(DesktopMenu, TheOpeningRightButtonStillHeldClosesItWhenThePointerLeavesTheCorner) {
  // The corner counts as inside; one step up and left is outside, the right
  // button is still down, and the main loop opens the menu there anew.
  ShellSetup setup{.script = "wait 100\n" + At(200, 100) + "down right\n" + kSlideDone +
                             "shot corner\n" + At(199, 99) + kSlideDone +
                             "shot moved\nprobe state\nup right\n"};
  AddProbe(setup, "state", ReadPopupState);
  const ShellRun run = RunShell(setup);
  ASSERT_TRUE(run.failures.empty());
  EXPECT_EQ(PixelAt(run.Screen("corner"), 290, 150), 0) << "open at (200, 100)";
  // The new panel ends at (289, 149), one pixel short of this corner, so only the old panel could
  // still colour it.
  EXPECT_EQ(PixelAt(run.Screen("moved"), 290, 150), kDesktop) << "that panel is gone";
  EXPECT_EQ(PixelAt(run.Screen("moved"), 289, 149), 0) << "a new one at (199, 99)";
  // The state holds the second opening's position, so the reopening went through the same path
  // that records a click.
  EXPECT_EQ(PopupStateOf(run), (PopupState{.x = 199, .y = 99}));
}

}  // namespace
