#include "platform/mouse_driver/mouse_driver.h"

#include <algorithm>
#include <cstring>

#include "platform/graphics/display.h"
#include "platform/mouse.h"
#include "platform/mouse_calls.h"
#include "platform/mouse_driver/far_memory.h"
#include "platform/mouse_driver/pointer_overlay.h"
#include "platform/seam/host.h"
#include "platform/seam/service.h"

namespace {

constexpr int kButtons = 2;
constexpr int kShapeRows = 16;
constexpr std::size_t kShapeBytes = 64;  // screen mask, then cursor mask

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

void NotePoll() {
  if (poll_observer) poll_observer(driver.x, driver.y, driver.held);
}

void PointerImageChanged() {
  if (driver.visibility == 0)
    NotePictureChanged();
  else
    NoteActivity();
}

void LoadShape(const uint8_t* bytes, int hot_x, int hot_y) {
  // Words come low byte first, as the driver reads them from memory.
  for (int row = 0; row < kShapeRows; ++row) {
    driver.screen_mask[row] = static_cast<uint16_t>(bytes[2 * row] | bytes[2 * row + 1] << 8);
    driver.cursor_mask[row] =
        static_cast<uint16_t>(bytes[32 + 2 * row] | bytes[32 + 2 * row + 1] << 8);
  }
  driver.hot_x = hot_x;
  driver.hot_y = hot_y;
}

void SetPosition(int x, int y) {
  x = std::clamp(x, 0, kScreenWidth - 1);
  y = std::clamp(y, 0, kScreenHeight - 1);
  if (x == driver.x && y == driver.y) return;
  driver.x = x;
  driver.y = y;
  PointerImageChanged();
}

void Reset(Registers& regs) {
  driver = DriverState{};
  // The reset pointer is the shell's arrow until a shape is set.
  LoadShape(reinterpret_cast<const uint8_t*>(&PointerShapes[0]), PointerShapes[0].HotSpotX,
            PointerShapes[0].HotSpotY);
  CurrentHost().WarpPointer(driver.x, driver.y);
  NotePictureChanged();
  regs.AX = 0xFFFF;  // installed
  regs.BX = kButtons;
}

}  // namespace

void ObserveDriverPolls(DriverPollObserver observer) {
  poll_observer = observer;
}

void MouseDeviceMoved(int x, int y) {
  NoteInput();
  SetPosition(x, y);
}

void MouseDeviceButtons(uint8_t held) {
  held &= kLeftButton | kRightButton;
  if (held == driver.held) return;
  NoteInput();
  for (int button = 0; button < kButtons; ++button) {
    const uint8_t bit = static_cast<uint8_t>(1 << button);
    if ((held & bit) && !(driver.held & bit)) {
      ++driver.presses[button];
      driver.press_x[button] = driver.x;
      driver.press_y[button] = driver.y;
    }
  }
  driver.held = held;
  NoteActivity();
}

void Intr(uint8_t interrupt, Registers& regs) {
  if (interrupt != kMouseInterrupt) return;
  // The device is looked at on every call, as an interrupt-driven driver
  // would have followed it meanwhile.
  ServicePoll();
  switch (regs.AX) {
    case kResetDriver:
      Reset(regs);
      break;
    case kShowPointer:
      if (driver.visibility < 0 && ++driver.visibility == 0) NotePictureChanged();
      break;
    case kHidePointer:
      if (driver.visibility-- == 0) NotePictureChanged();
      break;
    case kGetPosition:
      NotePoll();
      regs.BX = driver.held;
      regs.CX = static_cast<uint16_t>(driver.x);
      regs.DX = static_cast<uint16_t>(driver.y);
      break;
    case kSetPosition:
      SetPosition(static_cast<int16_t>(regs.CX), static_cast<int16_t>(regs.DX));
      CurrentHost().WarpPointer(driver.x, driver.y);
      break;
    case kGetPresses: {
      const int button = regs.BX;
      NotePoll();
      regs.AX = driver.held;
      if (button < 0 || button >= kButtons) break;
      regs.BX = driver.presses[button];
      regs.CX = static_cast<uint16_t>(driver.press_x[button]);
      regs.DX = static_cast<uint16_t>(driver.press_y[button]);
      driver.presses[button] = 0;
      break;
    }
    case kSetPointerShape:
      if (const void* shape = FarPointer(regs.ES, regs.DX, kShapeBytes)) {
        LoadShape(static_cast<const uint8_t*>(shape), static_cast<int16_t>(regs.BX),
                  static_cast<int16_t>(regs.CX));
        PointerImageChanged();
      }
      break;
    default:
      break;
  }
}

void DrawPointerOver(uint8_t* picture) {
  if (driver.visibility != 0) return;
  const int left = driver.x - driver.hot_x, top = driver.y - driver.hot_y;
  for (int row = 0; row < kShapeRows; ++row) {
    const int y = top + row;
    if (y < 0 || y >= kScreenHeight) continue;
    for (int col = 0; col < kShapeRows; ++col) {
      const int x = left + col;
      if (x < 0 || x >= kScreenWidth) continue;
      const uint16_t bit = static_cast<uint16_t>(0x8000 >> col);
      uint8_t& pixel = picture[y * kScreenWidth + x];
      // AND with the screen mask over all four colour bits, then XOR with the cursor mask.
      if (!(driver.screen_mask[row] & bit)) pixel = 0;
      if (driver.cursor_mask[row] & bit) pixel ^= 0x0F;
    }
  }
}

bool PointerVisible() {
  return driver.visibility == 0;
}
