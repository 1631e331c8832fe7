#include "platform/mouse_driver/mouse_driver.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/display.h"
#include "platform/mouse_driver/far_memory.h"
#include "platform/mouse_driver/mouse_calls.h"
#include "platform/mouse_driver/pointer_overlay.h"
#include "platform/seam/host.h"
#include "platform/seam/service.h"

namespace {

constexpr int kButtons = 2;
constexpr int kShapeRows = kPointerSize;
constexpr std::size_t kShapeBytes = 64;  // screen mask, then cursor mask
// Reports the shell's polls have not taken yet. A flood of clicks between two
// polls beyond this is taken at once, the oldest first: nothing is lost but
// its spacing.
constexpr int kPendingReports = 32;
// A change of the buttons stays at least this long, besides being seen by a
// poll: the poll that sees a press may end one loop (the start button's tip),
// and the loop the shell comes to next asks for the button again.
constexpr uint64_t kChangeHeldMicros = 1000;

struct DriverState {
  int x = kScreenWidth / 2 - 1;
  int y = kScreenHeight / 2 - 1;
  // The pointer is on the screen exactly while this is zero.
  int visibility = -1;
  uint8_t held = 0;
  uint16_t presses[kButtons] = {};
  int press_x[kButtons] = {};
  int press_y[kButtons] = {};
  uint16_t screen_mask[kShapeRows] = {};
  uint16_t cursor_mask[kShapeRows] = {};
  int hot_x = 0;
  int hot_y = 0;
} driver;

// Kept apart from the driver's state, which a reset clears.
DriverPollObserver poll_observer = nullptr;
// Counts the shapes loaded that differed from the one before; never reused.
uint32_t shape_id = 0;

// What the device reported, in order, kept until the shell's polls may see
// it: each change of the buttons is seen by a poll, and stays a while, before
// anything that came after it is taken. So a click that came whole between
// two polls (a tap, a wait that woke for the press, a replay's press and
// release in one moment) is still seen held, whichever host reported it.
// Moves in a row are one. Kept apart from the driver's state too: a reset
// loses nothing the device reported.
struct DeviceReport {
  int x, y;
  uint8_t held;
  bool moved_only;
};
struct PendingReports {
  DeviceReport reports[kPendingReports];
  int first = 0;
  int count = 0;
  // A change of the buttons was taken that no poll has seen yet, or that
  // has not stayed its while since it was taken.
  bool change_unseen = false;
  bool change_staying = false;
  uint64_t change_taken_micros = 0;
} pending;

void NotePoll() {
  NoteLook();
  pending.change_unseen = false;
  if (poll_observer) poll_observer(driver.x, driver.y, driver.held);
}

void PointerImageChanged() {
  if (driver.visibility == 0)
    NotePointerChanged();
  else
    NoteActivity();
}

void LoadShape(const uint8_t* bytes, int hot_x, int hot_y) {
  const DriverState before = driver;
  // Words come low byte first, as the driver reads them from memory.
  for (int row = 0; row < kShapeRows; ++row) {
    driver.screen_mask[row] = static_cast<uint16_t>(bytes[2 * row] | bytes[2 * row + 1] << 8);
    driver.cursor_mask[row] =
        static_cast<uint16_t>(bytes[32 + 2 * row] | bytes[32 + 2 * row + 1] << 8);
  }
  driver.hot_x = hot_x;
  driver.hot_y = hot_y;
  if (shape_id == 0 || before.hot_x != hot_x || before.hot_y != hot_y ||
      std::memcmp(before.screen_mask, driver.screen_mask, sizeof driver.screen_mask) != 0 ||
      std::memcmp(before.cursor_mask, driver.cursor_mask, sizeof driver.cursor_mask) != 0)
    ++shape_id;
}

void SetPosition(int x, int y) {
  x = std::clamp(x, 0, kScreenWidth - 1);
  y = std::clamp(y, 0, kScreenHeight - 1);
  if (x == driver.x && y == driver.y) return;
  driver.x = x;
  driver.y = y;
  PointerImageChanged();
}

void Reset(DriverCall& regs) {
  driver = DriverState{};
  // The reset pointer is the shell's arrow until a shape is set.
  const DriverPointer arrow = DriverResetPointer();
  LoadShape(static_cast<const uint8_t*>(arrow.masks), arrow.hot_x, arrow.hot_y);
  CurrentHost().WarpPointer(driver.x, driver.y);
  NotePictureChanged();
  regs.ax = 0xFFFF;  // installed
  regs.bx = kButtons;
}

void TakeButtons(uint8_t held) {
  if (held == driver.held) return;
  for (int button = 0; button < kButtons; ++button) {
    const uint8_t bit = static_cast<uint8_t>(1 << button);
    if ((held & bit) && !(driver.held & bit)) {
      ++driver.presses[button];
      driver.press_x[button] = driver.x;
      driver.press_y[button] = driver.y;
    }
  }
  driver.held = held;
  pending.change_unseen = true;
  pending.change_staying = true;
  pending.change_taken_micros = CurrentHost().NowMicros();
  NoteActivity();
}

// Whether the last change of the buttons still keeps what came after it back.
bool ChangeKeepsReportsBack() {
  if (pending.change_unseen) return true;
  if (!pending.change_staying) return false;
  if (CurrentHost().NowMicros() - pending.change_taken_micros < kChangeHeldMicros) return true;
  pending.change_staying = false;
  return false;
}

void TakeOldestReport() {
  const DeviceReport report = pending.reports[pending.first];
  pending.first = (pending.first + 1) % kPendingReports;
  --pending.count;
  SetPosition(report.x, report.y);
  TakeButtons(report.held);
}

// Takes what the polls may see now: up to and including the next change of
// the buttons.
void TakeReports() {
  while (pending.count > 0) {
    if (ChangeKeepsReportsBack()) {
      // A shell that has input waiting for it is not idle: it does not wait.
      NoteActivity();
      return;
    }
    TakeOldestReport();
  }
}

DeviceReport& LastReport() {
  return pending.reports[(pending.first + pending.count - 1) % kPendingReports];
}

void Report(const DeviceReport& report) {
  NoteInput();
  if (pending.count == 0 && !ChangeKeepsReportsBack()) {
    SetPosition(report.x, report.y);
    return TakeButtons(report.held);
  }
  if (report.moved_only && pending.count > 0 && LastReport().moved_only) {
    LastReport() = report;
    return;
  }
  if (pending.count == kPendingReports) {
    pending.change_unseen = pending.change_staying = false;
    TakeOldestReport();
  }
  pending.reports[(pending.first + pending.count) % kPendingReports] = report;
  ++pending.count;
  TakeReports();
}

// Where the device is once everything it reported is taken.
DeviceReport Latest() {
  return pending.count > 0 ? LastReport() : DeviceReport{driver.x, driver.y, driver.held, true};
}

}  // namespace

void ObserveDriverPolls(DriverPollObserver observer) {
  poll_observer = observer;
}

void MouseDeviceMoved(int x, int y) {
  Report({x, y, Latest().held, true});
}

void MouseDeviceButtons(uint8_t held) {
  held &= kLeftButton | kRightButton;
  const DeviceReport latest = Latest();
  if (held != latest.held) Report({latest.x, latest.y, held, false});
}

void CallMouseDriver(DriverCall& regs) {
  // The device is looked at on every call, as an interrupt-driven driver
  // would have followed it meanwhile.
  ServicePoll();
  TakeReports();
  switch (regs.ax) {
    case kResetDriver:
      Reset(regs);
      break;
    case kShowPointer:
      if (driver.visibility < 0 && ++driver.visibility == 0) NotePointerChanged();
      break;
    case kHidePointer:
      if (driver.visibility-- == 0) NotePointerChanged();
      break;
    case kGetPosition:
      NotePoll();
      regs.bx = driver.held;
      regs.cx = static_cast<uint16_t>(driver.x);
      regs.dx = static_cast<uint16_t>(driver.y);
      break;
    case kSetPosition:
      SetPosition(static_cast<int16_t>(regs.cx), static_cast<int16_t>(regs.dx));
      CurrentHost().WarpPointer(driver.x, driver.y);
      break;
    case kGetPresses: {
      const int button = regs.bx;
      NotePoll();
      regs.ax = driver.held;
      if (button < 0 || button >= kButtons) break;
      regs.bx = driver.presses[button];
      regs.cx = static_cast<uint16_t>(driver.press_x[button]);
      regs.dx = static_cast<uint16_t>(driver.press_y[button]);
      driver.presses[button] = 0;
      break;
    }
    case kSetPointerShape:
      if (const void* shape = FarPointer(regs.es, regs.dx, kShapeBytes)) {
        LoadShape(static_cast<const uint8_t*>(shape), static_cast<int16_t>(regs.bx),
                  static_cast<int16_t>(regs.cx));
        PointerImageChanged();
      }
      break;
    default:
      break;
  }
}

PointerImage CurrentPointerImage() {
  PointerImage pointer{};
  std::memcpy(pointer.screen_mask, driver.screen_mask, sizeof pointer.screen_mask);
  std::memcpy(pointer.cursor_mask, driver.cursor_mask, sizeof pointer.cursor_mask);
  pointer.x = driver.x;
  pointer.y = driver.y;
  pointer.hot_x = driver.hot_x;
  pointer.hot_y = driver.hot_y;
  pointer.visible = driver.visibility == 0;
  pointer.shape_id = shape_id;
  return pointer;
}

void DrawPointerOver(uint8_t* picture) {
  DrawPointerImage(CurrentPointerImage(), picture);
}

bool PointerVisible() {
  return driver.visibility == 0;
}
