/*
 * Opens the clock menu by scripted right clicks on the tray's clock face and checks its slide, its
 * highlighting, the ways it closes and what it leaves on the screen. Scripts name the pictures
 * that the checks compare, and some also probe a PopupState inside the shell. Screen() leaves the
 * pointer out of a picture, Shot() keeps it in. The open panel covers x 539 to 629 and y 429 to
 * 469; its lowest ten rows lie over the taskbar, so checks for bare desktop stop at y 459.
 */
#include "dialogs/clock_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "popup_script.h"
#include "reference_check.h"
#include "shell_harness.h"

namespace {

constexpr int kDesktop = 3;  // the colour of the default config.cfg

// Leaves the menu fully open with the pointer still on the face, below both items.
const std::string kOpen = RightClick(600, 470) + kSlideDone;

// Everything right of the panel's left edge and below its top, tray included.
constexpr Rect kCorner = {539, 429, 639, 479};

// The face spans x 590 to 635 and y 464 to 476, edges included; the four misses lie one pixel
// outside it.
TEST(ClockMenu, OpensOnlyOnTheClockFace) {
  const struct {
    const char* what;
    int x, y;
    bool opens;
  } cases[] = {
      {"the face's top-left corner", 590, 464, true},
      {"its bottom-right corner", 635, 476, true},
      {"left of the face, on the tray's edge", 589, 470, false},
      {"right of it", 636, 470, false},
      {"above it", 600, 463, false},
      {"below it", 600, 477, false},
  };
  for (const auto& c : cases) {
    const ShellRun run = RightClickOnce(c.x, c.y);
    ASSERT_TRUE(run.failures.empty()) << c.what;
    const Picture& after = run.Screen("after");
    if (c.opens) {
      // done is false once the menu has opened, and true below, where none did.
      EXPECT_EQ(PopupStateOf(run), (PopupState{})) << c.what;
      EXPECT_EQ(PixelAt(after, 539, 429), 15) << c.what << ": raised frame";
      EXPECT_EQ(PixelAt(after, 629, 469), 0) << c.what;
      EXPECT_EQ(PixelAt(after, 540, 448), 7) << c.what << ": face between the items";
    } else {
      EXPECT_EQ(PopupStateOf(run), (PopupState{.done = true})) << c.what << ": nothing changes";
      EXPECT_EQ(after, run.Screen("before")) << c.what << ": nothing is drawn";
    }
  }
}

TEST(ClockMenu, SlidesUpOutOfTheTaskbarWithThePointerHidden) {
  // Fifteen rows in 60 ms make 4 ms a row, so all 41 rows need about 164 ms.
  const ShellRun run = RunShell({.script = "wait 100\n" + At(600, 470) +
                                           "down right\nwait 60\nshot mid\nup right\n" +
                                           kSlideDone + "shot open\n"});
  ASSERT_TRUE(run.failures.empty());
  const Picture& mid = run.Screen("mid");
  // After 60 ms fifteen of the 41 rows, from the bottom up.
  EXPECT_EQ(CountColour(mid, {539, 455, 629, 469}, 7), 91 * 15);
  // 91 * 22 is the whole area of rows 429 to 450, so the slide has not reached them yet.
  EXPECT_EQ(CountColour(mid, {539, 429, 629, 450}, kDesktop), 91 * 22);
  EXPECT_EQ(run.Shot("mid"), mid) << "no pointer during the slide";
  EXPECT_NE(run.Shot("open"), run.Screen("open")) << "the pointer is back once it is open";
  const Picture& open = run.Screen("open");
  EXPECT_TRUE(MatchesReference(open, "tests/reference/clock-menu-items.png"))
      << "both items' labels, neither highlighted";
  EXPECT_EQ(PixelAt(open, 541, 432), 7) << "item 1 normal";
  EXPECT_EQ(PixelAt(open, 541, 452), 7) << "item 2 normal: the pointer lies below it";
}

// Item 2 ends at y 465 and the face starts at y 464, so a right click on either of these rows
// opens the menu with the pointer already on the item.
TEST(ClockMenu, TheFacesTopRowsLieInItem2AndHighlightItAtOnce) {
  const struct {
    int y;
    bool highlighted;
  } cases[] = {{464, true}, {465, true}, {466, false}};
  for (const auto& c : cases) {
    const ShellRun run =
        RunShell({.script = "wait 100\n" + RightClick(600, c.y) + kSlideDone + "shot open\n"});
    ASSERT_TRUE(run.failures.empty()) << c.y;
    // This pixel of item 2 is 15 when highlighted and 7 when normal; (541, 432) tells the same of
    // item 1.
    EXPECT_EQ(PixelAt(run.Screen("open"), 541, 452), c.highlighted ? 15 : 7) << c.y;
    EXPECT_EQ(PixelAt(run.Screen("open"), 541, 432), 7) << c.y;
  }
}

// (628, 448) is on the panel but on neither item, and item 2 keeps its highlight there. The later
// press on item 1 chooses it: moving away to (300, 300) with the button held changes nothing, and
// the release there still closes the menu.
TEST(ClockMenu, ItemsHighlightAndAPressClosesOnlyOnTheRelease) {
  ShellSetup setup{.script = "wait 100\n" + kOpen + At(560, 440) + "shot on1\n" + At(560, 455) +
                             "shot on2\n" + At(628, 448) + "down left\nwait 20\nup left\n" +
                             "down right\nwait 20\nup right\nwait 20\nshot unmoved\n" +
                             At(560, 440) + "down left\nwait 20\nshot pressed\n" + At(300, 300) +
                             "shot still\nup left\nwait 100\nshot closed\nprobe state\n"};
  AddProbe(setup, "state", ReadPopupState);
  const ShellRun run = RunShell(setup);
  ASSERT_TRUE(run.failures.empty());
  EXPECT_EQ(PixelAt(run.Screen("on1"), 541, 432), 15);
  EXPECT_EQ(PixelAt(run.Screen("on1"), 541, 452), 7);
  EXPECT_EQ(PixelAt(run.Screen("on2"), 541, 432), 7);
  EXPECT_EQ(PixelAt(run.Screen("on2"), 541, 452), 15);
  EXPECT_EQ(run.Screen("unmoved"), run.Screen("on2"))
      << "a left press off the items and a right press do nothing";
  EXPECT_EQ(PixelAt(run.Screen("pressed"), 541, 432), 0) << "sunken";
  EXPECT_EQ(PixelAt(run.Screen("pressed"), 626, 445), 15);
  EXPECT_EQ(run.Screen("still"), run.Screen("pressed")) << "held: nothing closes";
  EXPECT_EQ(CountColour(run.Screen("closed"), {539, 429, 629, 459}, kDesktop), 91 * 31);
  EXPECT_EQ(PopupStateOf(run), (PopupState{.done = true}));
}

// Unlike a chosen item, a press outside leaves done false, so the state alone does not tell that
// the clock menu has closed; the picture taken 5 ms after the press does. The desktop menu records
// the press as its x and y.
TEST(ClockMenu, ALeftPressOutsideClosesAtOnceAndTheDesktopMenuTakesTheSamePress) {
  const struct {
    const char* what;
    int x, y;
    bool desktop_menu;
  } cases[] = {
      {"on the desktop: the desktop menu opens there", 300, 200, true},
      {"on the taskbar: outside the desktop menu's area", 300, 470, false},
  };
  for (const auto& c : cases) {
    ShellSetup setup{.script = "wait 100\n" + kOpen + At(c.x, c.y) +
                               "down left\nwait 5\nshot held\n" + kSlideDone +
                               "shot later\nprobe state\nup left\n"};
    AddProbe(setup, "state", ReadPopupState);
    const ShellRun run = RunShell(setup);
    ASSERT_TRUE(run.failures.empty()) << c.what;
    EXPECT_EQ(CountColour(run.Screen("held"), {539, 429, 629, 459}, kDesktop), 91 * 31)
        << c.what << ": closed while the button is held";
    EXPECT_EQ(PopupStateOf(run), (c.desktop_menu ? PopupState{.x = c.x, .y = c.y} : PopupState{}))
        << c.what;
    // The desktop menu's frame at the press, or the taskbar untouched.
    EXPECT_EQ(PixelAt(run.Screen("later"), c.x, c.y), c.desktop_menu ? 15 : 7) << c.what;
  }
}

// The tray shows no seconds, so a shell started at another second of the same minute can serve as
// the model: 10:30:58 plus a good 5 s is past 10:31:03, and its model starts at 10:31:05. The
// comparison is limited to kCorner because the desktop menu is opening at (300, 200).
TEST(ClockMenu, ClosingRestoresTheTaskbarAndTheTrayWithTheCurrentTime) {
  const struct {
    const char* what;
    const char* start;
    int open_ms;
    const char* now;  // a fresh start at this time shows what closing must show
  } cases[] = {
      {"same minute", "10:30:00", 1000, "10:30:30"},
      {"the minute changed while it was open", "10:30:58", 5000, "10:31:05"},
  };
  for (const auto& c : cases) {
    // The desktop menu opened by the closing press is caught in its slide,
    // before the main loop's clock has had a look.
    const ShellRun run = RunShell({.script = std::string("time ") + c.start + "\nwait 100\n" +
                                             kOpen + "wait " + std::to_string(c.open_ms) + "\n" +
                                             At(300, 200) + "down left\nwait 5\nshot closed\n"});
    const ShellRun fresh =
        RunShell({.script = std::string("time ") + c.now + "\nwait 100\nshot desktop\n"});
    ASSERT_TRUE(run.failures.empty()) << c.what;
    EXPECT_EQ(Crop(run.Screen("closed"), kCorner), Crop(fresh.Screen("desktop"), kCorner))
        << c.what;
  }
}

// Chooses item 1, opens the menu again and chooses item 2. The script stays within the minute
// 10:30, so the tray looks alike in both pictures.
TEST(ClockMenu, ItsItemsDoNothing) {
  const ShellRun run =
      RunShell({.script = "time 10:30\nwait 100\nshot before\n" + kOpen + At(560, 440) +
                          "click 560 440\nwait 100\n" + kOpen + At(560, 455) + "click 560 455\n" +
                          At(300, 300) + "wait 100\nshot after\n"});
  ASSERT_TRUE(run.failures.empty());
  EXPECT_EQ(run.Screen("after"), run.Screen("before"));
}

}  // namespace
