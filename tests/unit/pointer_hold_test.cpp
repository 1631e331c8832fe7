// The shell's pointer held on its picture pixel through a change of the
// window, without a window: each case a change as the window system tells
// it, event by event, with what the hold answers to each.
#include "hosts/window/pointer_hold.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

enum class Act {
  kHold,      // a change of mode begins (to)
  kWindowed,  // the window's size before full screen (x, y)
  kPlaced,    // the picture placed in a window of x by y on a screen of sx by sy; answer: warp
  kWarped,    // the warp put the pointer at (x, y), on the screen at (sx, sy)
  kReport,    // the pointer reported at (x, y), the window at (sx, sy); answer: the user's move
  kMoved,     // the window moved, its output unchanged (over); answer: warp again
  kEntered,   // the pointer came over the window
};

// The screen, and the window on it at twice the picture.
constexpr int kScreenW = 1920, kScreenH = 1080;
constexpr int kWindowW = 1280, kWindowH = 960;
constexpr int kWindowX = 320, kWindowY = 60;

struct Step {
  Act act;
  int x = 0, y = 0;
  int sx = 0, sy = 0;
  bool answer = false;
  ChangeTo to = ChangeTo::kAnySize;
  bool over = true;  // kPlaced: the pointer over the window; kMoved: the output unchanged
};

struct Sequence {
  const char* name;   // the test's name, the same in every build
  const char* story;  // what happens, in words
  bool can_warp;
  std::vector<Step> steps;
};

void PrintTo(const Sequence& sequence, std::ostream* out) {
  *out << sequence.story;
}

// The user's own move, before any change: always taken.
constexpr Step kUserAt100{
    .act = Act::kReport, .x = 100, .y = 100, .sx = kWindowX, .sy = kWindowY, .answer = true};

const Sequence kSequences[] = {
    {"AltEnterToFullScreen",
     "Alt+Enter to full screen: the old size first, the stale position, then the warp",
     true,
     {kUserAt100,
      {.act = Act::kWindowed, .x = kWindowW, .y = kWindowH},
      {.act = Act::kHold, .to = ChangeTo::kFullScreen},
      {.act = Act::kPlaced, .x = kWindowW, .y = kWindowH, .sx = kScreenW, .sy = kScreenH},
      {.act = Act::kReport, .x = 100, .y = 100},
      {.act = Act::kPlaced,
       .x = kScreenW,
       .y = kScreenH,
       .sx = kScreenW,
       .sy = kScreenH,
       .answer = true},
      {.act = Act::kWarped, .x = 520, .y = 160, .sx = 520, .sy = 160},
      {.act = Act::kReport, .x = 420, .y = 100},
      {.act = Act::kReport, .x = 520, .y = 161},
      {.act = Act::kReport, .x = 520, .y = 161},
      {.act = Act::kReport, .x = 530, .y = 170, .answer = true},
      {.act = Act::kMoved, .answer = false}}},
    {"AltEnterBackToTheWindow",
     "Alt+Enter back: the screen's size at the new place first, then the window's own",
     true,
     {{.act = Act::kWindowed, .x = kWindowW, .y = kWindowH},
      {.act = Act::kHold, .to = ChangeTo::kWindow},
      {.act = Act::kPlaced, .x = kScreenW, .y = kScreenH, .sx = kScreenW, .sy = kScreenH},
      {.act = Act::kPlaced,
       .x = kWindowW,
       .y = kWindowH,
       .sx = kScreenW,
       .sy = kScreenH,
       .answer = true},
      {.act = Act::kWarped, .x = 200, .y = 200, .sx = 250, .sy = 250},
      // The window manager puts the window back where it was: the warp follows.
      {.act = Act::kMoved, .answer = true},
      {.act = Act::kWarped, .x = 200, .y = 200, .sx = 520, .sy = 260},
      // A report of the first warp, on the screen where it put the pointer.
      {.act = Act::kReport, .x = 420, .y = 210, .sx = 100, .sy = 50},
      {.act = Act::kReport, .x = 250, .y = 250, .sx = kWindowX, .sy = kWindowY, .answer = true}}},
    {"AltEnterBackWithTheWindowScreenSized",
     "Alt+Enter back to a window as large as the screen: its own size is the new mode",
     true,
     {{.act = Act::kWindowed, .x = kScreenW, .y = kScreenH},
      {.act = Act::kHold, .to = ChangeTo::kWindow},
      {.act = Act::kPlaced,
       .x = kScreenW,
       .y = kScreenH,
       .sx = kScreenW,
       .sy = kScreenH,
       .answer = true}}},
    {"Maximised",
     "maximised: any size is the new one, and the reports before the warp's are the change's",
     true,
     {{.act = Act::kHold, .to = ChangeTo::kAnySize},
      {.act = Act::kPlaced, .x = kScreenW, .y = kScreenH - 40, .answer = true, .over = false},
      {.act = Act::kWarped, .x = 900, .y = 500, .sx = 900, .sy = 540},
      {.act = Act::kReport, .x = 10, .y = 10},
      {.act = Act::kReport, .x = 900, .y = 500},
      {.act = Act::kReport, .x = 905, .y = 500, .answer = true}}},
    {"ResizedUnderThePointer",
     "a resize with the pointer over the window warps, and a resize by the border does not",
     true,
     {{.act = Act::kPlaced, .x = 1300, .y = 1000, .answer = true},
      {.act = Act::kWarped, .x = 640, .y = 500, .sx = 960, .sy = 560},
      {.act = Act::kReport, .x = 640, .y = 500},
      {.act = Act::kReport, .x = 700, .y = 500, .answer = true},
      {.act = Act::kPlaced, .x = 1400, .y = 1000, .over = false},
      {.act = Act::kReport, .x = 1390, .y = 990, .answer = true},
      {.act = Act::kMoved}}},
    {"ChangeRefused",
     "the window manager refuses full screen: no placement, and a few reports on the pointer "
     "is the user's",
     true,
     {kUserAt100,
      {.act = Act::kHold, .to = ChangeTo::kFullScreen},
      {.act = Act::kReport, .x = 101, .y = 100},
      {.act = Act::kReport, .x = 102, .y = 100},
      {.act = Act::kReport, .x = 103, .y = 100},
      {.act = Act::kReport, .x = 104, .y = 100},
      {.act = Act::kReport, .x = 105, .y = 100, .answer = true},
      {.act = Act::kReport, .x = 106, .y = 100, .answer = true}}},
    {"StalePositionRepeated",
     "the last position repeated for a still pointer after the change, again and again, is "
     "never a move",
     true,
     {kUserAt100,
      {.act = Act::kHold, .to = ChangeTo::kFullScreen},
      {.act = Act::kReport, .x = 100, .y = 100},
      {.act = Act::kReport, .x = 100, .y = 100},
      {.act = Act::kReport, .x = 100, .y = 100},
      {.act = Act::kReport, .x = 100, .y = 100},
      {.act = Act::kReport, .x = 100, .y = 100},
      {.act = Act::kReport, .x = 100, .y = 100},
      {.act = Act::kPlaced,
       .x = kScreenW,
       .y = kScreenH,
       .sx = kScreenW,
       .sy = kScreenH,
       .answer = true},
      {.act = Act::kWarped, .x = 960, .y = 540, .sx = 960, .sy = 540},
      {.act = Act::kReport, .x = 960, .y = 540},
      // Where the warp put it, repeated when the window changes again.
      {.act = Act::kHold, .to = ChangeTo::kWindow},
      {.act = Act::kReport, .x = 960, .y = 540}}},
    {"NoWarpOnWayland",
     "where the pointer cannot be moved, no warp: the next report elsewhere is the user's",
     false,
     {kUserAt100,
      {.act = Act::kHold, .to = ChangeTo::kFullScreen},
      {.act = Act::kPlaced, .x = kScreenW, .y = kScreenH, .sx = kScreenW, .sy = kScreenH},
      {.act = Act::kReport, .x = 100, .y = 100},
      {.act = Act::kReport, .x = 110, .y = 100, .answer = true},
      {.act = Act::kReport, .x = 110, .y = 100, .answer = true},
      {.act = Act::kMoved}}},
    {"ReenteredOnWayland",
     "where the pointer cannot be moved, the compositor's entry of a still pointer into the "
     "changed window is no move, before the placement or after it; the next report is",
     false,
     {kUserAt100,
      {.act = Act::kHold, .to = ChangeTo::kFullScreen},
      {.act = Act::kPlaced, .x = kScreenW, .y = kScreenH, .sx = kScreenW, .sy = kScreenH},
      {.act = Act::kEntered},
      {.act = Act::kReport, .x = 420, .y = 1000},
      {.act = Act::kReport, .x = 420, .y = 1000},
      {.act = Act::kReport, .x = 430, .y = 990, .answer = true},
      {.act = Act::kHold, .to = ChangeTo::kWindow},
      {.act = Act::kEntered},
      {.act = Act::kReport, .x = 20, .y = 470},
      {.act = Act::kPlaced, .x = kWindowW, .y = kWindowH, .sx = kScreenW, .sy = kScreenH},
      {.act = Act::kReport, .x = 20, .y = 470},
      {.act = Act::kReport, .x = 400, .y = 100, .answer = true},
      // Entering without a change is the user's.
      {.act = Act::kEntered},
      {.act = Act::kReport, .x = 0, .y = 300, .answer = true}}},
};

class PointerHoldSequence : public testing::TestWithParam<Sequence> {};

TEST_P(PointerHoldSequence, AnswersEachEvent) {
  PointerHold hold;
  hold.Reset(GetParam().can_warp);
  int n = 0;
  for (const Step& s : GetParam().steps) {
    ++n;
    switch (s.act) {
      case Act::kHold:
        hold.Hold(s.to);
        break;
      case Act::kWindowed:
        hold.RememberWindowed(s.x, s.y);
        break;
      case Act::kPlaced:
        EXPECT_EQ(hold.Placed({s.x, s.y, s.sx, s.sy}, s.over), s.answer) << "warp at step " << n;
        break;
      case Act::kWarped:
        hold.Warped(s.x, s.y, s.sx, s.sy);
        break;
      case Act::kReport:
        EXPECT_EQ(hold.UsersMove(s.x, s.y, s.sx, s.sy), s.answer) << "user's move at step " << n;
        break;
      case Act::kMoved:
        EXPECT_EQ(hold.Moved(s.over), s.answer) << "warp again at step " << n;
        break;
      case Act::kEntered:
        hold.Entered();
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sequences, PointerHoldSequence, testing::ValuesIn(kSequences),
                         [](const testing::TestParamInfo<Sequence>& sequence) {
                           return std::string(sequence.param.name);
                         });

}  // namespace
