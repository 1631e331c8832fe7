// The window's tracking of the buttons when the window system may have missed
// some of their changes, without a window: each case a user's story, step by
// step, with the buttons the shell is told are held after each step.
#include "hosts/window/button_tracking.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/mouse_driver/mouse_driver.h"

namespace {

// One letter each, so that the stories' steps read as rows of buttons.
constexpr uint8_t L = kLeftButton;   // NOLINT(readability-identifier-naming)
constexpr uint8_t R = kRightButton;  // NOLINT(readability-identifier-naming)
constexpr uint8_t kNone = 0;

enum class Act { kPress, kRelease, kFocusLost, kDoubt, kAskDevice };

// What the tracking reported to the driver, in order.
std::vector<uint8_t> reported;
void Reported(uint8_t held) {
  reported.push_back(held);
}

struct Step {
  Act act;
  uint8_t button;  // pressed or released; for kAskDevice, what the device holds
  uint8_t held;    // what the driver is told is held after the step
  bool in_doubt;
  bool over_window = true;  // kAskDevice: the pointer over the shown window
  uint8_t believed = 0;     // kAskDevice: what SDL believes is held
  // What the step reported, when more than the one change to held.
  std::vector<uint8_t> reports = {};
};

struct Story {
  const char* name;   // the test's name, the same in every build
  const char* story;  // what happens, in words
  std::vector<Step> steps;
};

// A failure names the story rather than its bytes.
void PrintTo(const Story& story, std::ostream* out) {
  *out << story.story;
}

const Story kStories[] = {
    {"AClick",
     "a click, with nothing in doubt",
     {{Act::kPress, L, L, false}, {Act::kRelease, L, kNone, false}}},
    {"BothButtonsOneLetGoFirst",
     "both buttons, one let go before the other",
     {{Act::kPress, L, L, false},
      {Act::kPress, R, L | R, false},
      {Act::kRelease, L, R, false},
      {Act::kRelease, R, kNone, false}}},
    {"FocusLostWhileHeld",
     "the focus goes while a button is held: it is let go, and counts again once it was",
     {{Act::kPress, L, L, false},
      {Act::kFocusLost, 0, kNone, true},
      {Act::kAskDevice, L, kNone, true, true, L},
      {Act::kAskDevice, kNone, kNone, true, true, L},
      {Act::kAskDevice, L, L, false, true, L}}},
    {"DoubtEndsWhenSdlAgrees",
     "the doubt ends once SDL agrees with the device",
     {{Act::kFocusLost, 0, kNone, true},
      {Act::kAskDevice, kNone, kNone, false, true, kNone},
      {Act::kRelease, L, kNone, false}}},
    {"PressDroppedAsARepeat",
     "SDL dropped a press as a repeat: the press is reported, then the release",
     {{Act::kPress, L, L, false},
      {Act::kFocusLost, 0, kNone, true},
      {Act::kAskDevice, kNone, kNone, true, true, L},
      {Act::kRelease, L, kNone, true, true, kNone, {L, kNone}}}},
    {"PressInDoubtOnlyOverTheWindow",
     "a press in doubt counts only over the window",
     {{Act::kDoubt, 0, kNone, true},
      {Act::kAskDevice, R, kNone, true, false, kNone},
      {Act::kAskDevice, R, R, true, true, kNone},
      {Act::kAskDevice, R, R, false, true, R}}},
    {"ReleaseInDoubtAnywhere",
     "a release in doubt counts anywhere",
     {{Act::kPress, L, L, false},
      {Act::kDoubt, 0, L, true},
      {Act::kAskDevice, kNone, kNone, true, false, L}}},
    {"OwnPressEndsStaleness",
     "a press of its own ends a button's staleness",
     {{Act::kPress, R, R, false},
      {Act::kFocusLost, 0, kNone, true},
      {Act::kPress, R, R, true},
      {Act::kRelease, R, kNone, true}}},
};

class ButtonTrackingStory : public testing::TestWithParam<Story> {};

TEST_P(ButtonTrackingStory, TellsTheShellWhatIsHeld) {
  ButtonTracking buttons(Reported);
  int n = 0;
  for (const Step& step : GetParam().steps) {
    const uint8_t before = buttons.held();
    reported.clear();
    bool changed = false;
    switch (step.act) {
      case Act::kPress:
        changed = buttons.Pressed(step.button);
        break;
      case Act::kRelease:
        changed = buttons.Released(step.button);
        break;
      case Act::kFocusLost:
        changed = buttons.FocusLost();
        break;
      case Act::kDoubt:
        buttons.Doubt();
        break;
      case Act::kAskDevice:
        changed = buttons.DeviceAsked(step.button, step.over_window, step.believed);
        break;
    }
    ++n;
    EXPECT_EQ(buttons.held(), step.held) << "after step " << n;
    EXPECT_EQ(buttons.in_doubt(), step.in_doubt) << "after step " << n;
    std::vector<uint8_t> reports = step.reports;
    if (reports.empty() && step.held != before) reports = {step.held};
    EXPECT_EQ(reported, reports) << "after step " << n;
    EXPECT_EQ(changed, !reported.empty()) << "after step " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Stories, ButtonTrackingStory, testing::ValuesIn(kStories),
                         [](const testing::TestParamInfo<Story>& story) {
                           return std::string(story.param.name);
                         });

TEST(ButtonTracking, ResetForgetsAll) {
  ButtonTracking buttons(Reported);
  buttons.Pressed(L);
  buttons.FocusLost();
  buttons.Reset();
  EXPECT_EQ(buttons.held(), kNone);
  EXPECT_FALSE(buttons.in_doubt());
}

}  // namespace
