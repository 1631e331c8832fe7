// A context menu takes the entries it is given: here three, as neither of the
// shell's menus has, placed from an origin of the test's own.
#include "dialogs/context_menu.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>

#include "cyan_screen.h"
#include "platform/graph.h"
#include "platform/mouse.h"
#include "platform/mouse_driver/mouse_driver.h"

namespace {

std::array<int, 3> acted;
void ActFirst() {
  ++acted[0];
}
void ActSecond() {
  ++acted[1];
}
void ActThird() {
  ++acted[2];
}

constexpr Point kOrigin = {100, 100};
constexpr MenuItem kThree[] = {
    {"Prva", {3, 5, 85, 18}, {5, 5}, ActFirst},
    {"Druha", {3, 30, 85, 43}, {5, 30}, ActSecond},
    {"Tretia", {3, 55, 85, 68}, {5, 55}, ActThird},
};
constexpr int kCount = static_cast<int>(std::size(kThree));

const MenuItem* pressed = nullptr;
void Choose(const MenuItem& item) {
  pressed = &item;
  ChooseMenuItem(item);
}

int BlackIn(const Rect& r) {
  int count = 0;
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x) count += GetPixel(x, y) == 0;
  return count;
}

class ContextMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenCyanScreen(host);
    MouseReset();
    ClearMenuChoice();
    acted = {};
    pressed = nullptr;
  }
  void TearDown() override { CloseGraph(); }

  TestHost host;
};

TEST_F(ContextMenu, EachOfThreeEntriesIsFollowedChosenAndActsOnceWhenItsMenuAsks) {
  for (int k = 0; k < kCount; ++k) {
    SetUp();
    DrawMenuLabels(kThree, kOrigin);
    for (const MenuItem& item : kThree)
      EXPECT_GT(BlackIn(Offset(item.area, kOrigin)), 0) << item.label << ": its label";
    // A left press with the pointer in the middle of entry k.
    const Rect area = Offset(kThree[k].area, kOrigin);
    MouseDeviceMoved((area.x1 + area.x2) / 2, (area.y1 + area.y2) / 2);
    MouseDeviceButtons(kLeftButton);
    FollowMenuItems(kThree, kOrigin, Choose);
    EXPECT_EQ(pressed, &kThree[k]) << "entry " << k + 1;
    EXPECT_TRUE(PopupDone) << "entry " << k + 1;
    for (int other = 0; other < kCount; ++other) {
      const Rect r = Offset(kThree[other].area, kOrigin);
      // Highlighted: a white top-left edge on a dark grey face; normal: grey.
      EXPECT_EQ(GetPixel(r.x1, r.y1), other == k ? 15 : 7) << "entry " << other + 1;
      EXPECT_EQ(GetPixel(r.x2 - 1, r.y2 - 1), other == k ? 8 : 7) << "entry " << other + 1;
    }
    EXPECT_EQ(acted, (std::array<int, 3>{})) << "nothing acts until its menu asks";
    ActOnMenuChoice();
    std::array<int, 3> once{};
    once[k] = 1;
    EXPECT_EQ(acted, once) << "entry " << k + 1;
    ActOnMenuChoice();
    EXPECT_EQ(acted, once) << "the choice is done once";
    // Let go, and wait until the driver has shown it its while, for the
    // next case's move and press.
    MouseDeviceButtons(0);
    while (LeftButtonDown()) host.now_micros += 1000;
    host.now_micros += 1000;
    TearDown();
  }
}

}  // namespace
