#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/clock.h"
#include "reference_check.h"
#include "shell_harness.h"

namespace {

constexpr Rect kTrayFace = kClockFaceArea;
constexpr Rect kDateTip = {572, 449, 631, 463};
constexpr Rect kStartTip = {40, 455, 120, 469};

TEST(TaskbarClock, ShowsTheTimeAndFollowsTheMinute) {
  const struct {
    const char* what;
    const char* start;
    int wait_ms;
    const char* reference;  // the whole screen, the pointer in the middle
  } cases[] = {
      {"10:30", "10:30:00", 200, "docs/pictures/desktop.png"},
      {"09:05", "09:05:00", 100, "tests/reference/tray-0905.png"},
      {"10:59", "10:59:50", 100, "tests/reference/tray-1059.png"},
      {"midnight is shown at the first change", "23:59:58", 100, "tests/reference/tray-2359.png"},
      {"23:59 to 00:00", "23:59:58", 3000, "tests/reference/tray-0000.png"},
      {"10:59 to 11:00", "10:59:59", 2000, "tests/reference/tray-1100.png"},
      {"started in minute 00 the tray stays empty", "10:00:05", 100,
       "tests/reference/tray-empty.png"},
      {"until the minute changes", "10:00:05", 60000, "tests/reference/tray-1001.png"},
      {"started at 00:00 as well", "00:00:00", 100, "tests/reference/tray-empty.png"},
  };
  for (const auto& c : cases) {
    const ShellRun run = RunShell({.script = std::string("time ") + c.start + "\nwait " +
                                             std::to_string(c.wait_ms) + "\nshot tray\n"});
    ASSERT_TRUE(run.failures.empty()) << c.what;
    EXPECT_TRUE(MatchesReference(run.Shot("tray"), c.reference)) << c.what;
  }
}

TEST(TaskbarClock, TwoDigitsPadsSingleDigits) {
  const struct {
    uint16_t value;
    const char* text;
  } cases[] = {{0, "00"}, {7, "07"}, {23, "23"}, {59, "59"}, {100, "100"}, {65535, "65535"}};
  for (const auto& c : cases) EXPECT_EQ(TwoDigits(c.value), c.text);
}

TEST(DateTip, DateTexts) {
  const struct {
    uint16_t day, month, year;
    const char* text;
  } cases[] = {{5, 3, 2026, "05.03.2026"},
               {12, 5, 1998, "12.05.1998"},
               {1, 10, 2000, "01.10.2000"},
               {21, 12, 2026, "21.12.2026"}};
  for (const auto& c : cases) EXPECT_EQ(DateText(c.day, c.month, c.year), c.text);
}

TEST(HoverTips, ShowOnceAndRestoreEveryPixelOnLeaving) {
  const struct {
    const char* what;
    int x, y;                // on the tip's area
    int inside_x, inside_y;  // elsewhere on the same area
    Rect box;
    const char* reference;
    Rect compared;
  } cases[] = {
      {"date tip over the clock", 600, 470, 634, 476, kDateTip, "docs/pictures/date-tip.png",
       kDateTip},
      {"start tip over the start button", 20, 470, 45, 464, kStartTip,
       "tests/reference/start-tip.png", kWholeScreen},
  };
  for (const auto& c : cases) {
    const std::string script = "time 10:30\nwait 100\nshot before\nmove " + std::to_string(c.x) +
                               " " + std::to_string(c.y) + "\nwait 100\nshot tip\nmove " +
                               std::to_string(c.inside_x) + " " + std::to_string(c.inside_y) +
                               "\nwait 100\nshot moved\nmove 300 200\nwait 100\nshot after\n";
    const ShellRun run = RunShell({.script = script});
    ASSERT_TRUE(run.failures.empty()) << c.what;
    const Picture& tip = run.Screen("tip");
    // A white box with a black frame and black text.
    EXPECT_EQ(PixelAt(tip, c.box.x1, c.box.y1), 0) << c.what;
    EXPECT_EQ(PixelAt(tip, c.box.x2, c.box.y2), 0) << c.what;
    EXPECT_EQ(PixelAt(tip, c.box.x1 + 1, c.box.y1 + 1), 15) << c.what;
    EXPECT_TRUE(MatchesReference(tip, c.reference, c.compared)) << c.what;
    EXPECT_EQ(Crop(run.Screen("moved"), c.box), Crop(tip, c.box))
        << c.what << ": kept while moving inside";
    EXPECT_EQ(run.Screen("after"), run.Screen("before")) << c.what << ": every pixel restored";
  }
}

TEST(HoverTips, DateTipShowsTodaysDate) {
  const ShellRun run =
      RunShell({.script = "date 2026-03-05\nwait 100\nmove 600 470\nwait 100\nshot tip\n"});
  const ShellRun other =
      RunShell({.script = "date 2026-12-21\nwait 100\nmove 600 470\nwait 100\nshot tip\n"});
  EXPECT_TRUE(MatchesReference(run.Screen("tip"), "tests/reference/date-tip-2026-03-05.png"));
  EXPECT_TRUE(MatchesReference(other.Screen("tip"), "docs/pictures/date-tip.png", kDateTip));
  // The text begins at (575, 451): nothing of it lies left of that.
  for (int y = 450; y < 463; ++y) {
    EXPECT_EQ(PixelAt(run.Screen("tip"), 573, y), 15);
    EXPECT_EQ(PixelAt(run.Screen("tip"), 574, y), 15);
  }
}

TEST(HoverTips, TheClockStandsStillWhileATipIsShownAndCatchesUpAfter) {
  const ShellRun run =
      RunShell({.script = "time 10:59:50\nwait 100\nmove 20 470\nwait 20000\nshot during\n"
                          "move 300 200\nwait 100\nshot after\n"});
  EXPECT_TRUE(MatchesReference(run.Screen("during"), "tests/reference/tray-1059.png", kTrayFace));
  EXPECT_TRUE(MatchesReference(run.Screen("after"), "tests/reference/tray-1100.png", kTrayFace));
}

TEST(MainLoop, AnIdleShellDrawsNothing) {
  // Nearly a minute of rest with no change of minute presents no picture at
  // all: a shell that drew and undrew something would present two.
  const ShellRun run = RunShell(
      {.script = "time 10:30:00\nwait 100\nshot first\nwait 50000\nshot second\n"
                 "wait 10000\nshot later\n"});
  EXPECT_EQ(run.Shot("first"), run.Shot("second"));
  EXPECT_EQ(run.presents_before.at("second"), run.presents_before.at("first"));
  // The count sees a drawing: the next minute is presented.
  EXPECT_GT(run.presents_before.at("later"), run.presents_before.at("second"));
}

}  // namespace

namespace {

// A click whose press and release reach the driver together, between two
// polls (a tap, a wait that woke for the press, a replay's one moment), is
// answered as a click a hand holds for a while: even where the press ends a
// tip's own loop and the main loop asks for the button afresh.
TEST(MainLoop, AClickThatCameWholeBetweenTwoPollsIsAnsweredAsAnyClick) {
  const struct {
    const char* what;
    int x, y;
    const char* button;
  } cases[] = {
      {"on the start button, its tip shown", 20, 470, "left"},
      {"on the clock, its date tip shown", 610, 470, "right"},
      {"on the desktop", 300, 200, "right"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string rest = "time 10:30\nwait 100\n" + RestAt(c.x, c.y, 1500);
    const std::string after = "wait 500\nshot after\n";
    const ShellRun whole =
        RunShell({.script = rest + "down " + c.button + "\nup " + c.button + "\n" + after});
    const ShellRun held = RunShell({.script = rest + Click(c.x, c.y, c.button) + after});
    ASSERT_TRUE(whole.failures.empty());
    ASSERT_TRUE(held.failures.empty());
    EXPECT_NE(held.Screen("after"), RunShell({.script = rest + after}).Screen("after"))
        << "the click opens something";
    EXPECT_EQ(whole.Screen("after"), held.Screen("after"));
  }
}

}  // namespace
