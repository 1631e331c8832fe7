// What this host does of docs/hosts.md's checklist:
// - the Host of host.h, made by PlayedPageHost() for the player's entry
//   point (src/programs/page_player/main.cpp);
// - its own ends: the script's end and the shell's exit are told to the
//   worker (player_calls.h), and the module then waits to be taken over or
//   for the worker to be ended; neither returns into the shell otherwise;
// - signals: none reach a worker;
// - until the take-over every call goes to the scripted host; its waits are
//   held to the player's clock, which a seek runs past unpaced to its time.
#include "hosts/page/played_page_host.h"

#include <emscripten.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "hosts/page/player_calls.h"
#include "hosts/scripted/scripted_host.h"
#include "platform/graphics/display.h"
#include "platform/graphics/pixels.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "platform/seam/host_clock.h"

namespace {

constexpr std::size_t kPictureSize = std::size_t(kScreenWidth) * kScreenHeight;
// A live shell busy this long without a wait gives the worker a turn.
constexpr uint64_t kLongestBusyMicros = 16'000;
constexpr int kPumpsPerClockCheck = 64;

uint64_t RealMicros() {
  return uint64_t(emscripten_get_now() * 1000.0);
}

double Seconds(uint64_t micros) {
  return double(micros) / 1e6;
}

// The events of a script as the scripted host takes them, and the buttons
// they leave held, which a take-over releases.
class HeldEvents final : public ScriptEvents {
 public:
  explicit HeldEvents(ScriptEvents& source) : source_(source) {}
  const ScriptEvent* Peek() override { return source_.Peek(); }
  void Pop() override {
    if (const ScriptEvent* event = source_.Peek()) {
      if (const auto* press = std::get_if<PressButton>(&event->action)) held_ |= press->button;
      if (const auto* release = std::get_if<ReleaseButton>(&event->action))
        held_ &= uint8_t(~release->button);
    }
    source_.Pop();
  }
  uint8_t held() const { return held_; }

 private:
  ScriptEvents& source_;
  uint8_t held_ = 0;
};

class PlayedHost final : public Host {
 public:
  explicit PlayedHost(ScriptEvents& source) : events_(source), scripted_(events_, Hooks()) {}

  bool OpenDisplay() override { return scripted_.OpenDisplay(); }
  void CloseDisplay() override { scripted_.CloseDisplay(); }

  void PumpInput() override {
    if (!live_) return scripted_.PumpInput();
    if (++pumps_ == kPumpsPerClockCheck) {
      pumps_ = 0;
      if (RealMicros() - last_yield_ > kLongestBusyMicros) Wait(NowMicros(), false);
    }
    if (input_waiting_ == 0) return;
    input_waiting_ = 0;
    int event[3];
    while (PlayerNextInput(event) != 0) {
      MouseDeviceMoved(event[0], event[1]);
      MouseDeviceButtons(uint8_t(event[2]));
    }
  }

  void WarpPointer(int, int) override {}

  void Present(const uint8_t* picture, std::span<const ChangedRect> changed) override {
    if (!live_) {
      Pace(scripted_.NowMicros());
      scripted_.Present(picture, changed);
    }
    Hold(picture, changed);
    if (live_ || PlayerSeeking() == 0) Flush();
  }

  uint64_t FrameIntervalMicros() override {
    return live_ ? 1'000'000 / 60 : scripted_.FrameIntervalMicros();
  }

  uint64_t NowMicros() override {
    return live_ ? offset_micros_ + RealMicros() : scripted_.NowMicros();
  }

  HostClock LocalClock() override {
    if (!live_) return scripted_.LocalClock();
    // The script's time of day, run on by the real clock.
    const uint64_t micros = clock_base_micros_ + (RealMicros() - live_since_micros_);
    const time_t seconds = time_t(micros / 1'000'000);
    tm t = {};
    gmtime_r(&seconds, &t);
    return ClockFromCalendar(t, int(micros % 1'000'000 / 10'000));
  }

  void SleepUntil(uint64_t micros) override {
    if (!live_) Pace(micros);
    if (!live_) return scripted_.SleepUntil(micros);
    Wait(micros, false);
  }

  void WaitForInput(uint64_t micros) override {
    if (!live_) {
      if (!settled_) {
        settled_ = true;
        PlayerSettled(Seconds(scripted_.NowMicros()));
      }
      const ScriptEvent* next = events_.Peek();
      if (next == nullptr) {
        End();
      } else {
        if (next->at_micros > scripted_.NowMicros()) Pace(next->at_micros);
        if (!live_) return scripted_.WaitForInput(micros);
      }
    }
    Wait(micros, true);
  }

  bool ConsoleWrite(std::string_view text) override {
    PlayerConsole(text.data(), int(text.size()));
    return true;
  }

  [[noreturn]] void Exit(int code) override {
    if (!live_) scripted_.Exit(code);
    PlayerExit(code);
    std::abort();
  }

 private:
  static PlayedHost& Self();

  static ScriptedHostHooks Hooks() {
    ScriptedHostHooks hooks;
    // Shots and expectations are passed over: no hook.
    hooks.console = [](std::string_view text) { PlayerConsole(text.data(), int(text.size())); };
    hooks.exit = [](int code) {
      PlayerExit(code);
      std::abort();
    };
    // A shell that never settles after the script's end: the script ends there.
    hooks.script_ended = [] {
      Self().Flush();
      PlayerEnded(0);
      std::abort();
    };
    return hooks;
  }

  // Returns once the player's clock has reached the script's micros, at once
  // while a seek passes below its time; the viewer may take over meanwhile.
  void Pace(uint64_t micros) {
    const double t = Seconds(micros);
    for (;;) {
      const int due = PlayerDue(t);
      if (due == kGoOn) return;
      if (due == kSeekReached) {
        Flush();
        PlayerReached();
      }
      const int waited = PlayerWaitFor(t);
      if (waited == kTimeReached) return;
      if (waited == kTakenOver) return GoLive();
    }
  }

  // The script has ended: its last picture stays until the viewer takes over.
  void End() {
    Pace(scripted_.NowMicros());
    if (live_) return;
    if (PlayerSeeking() != 0) {
      Flush();
      PlayerReached();
    }
    PlayerEnded(1);
    GoLive();
  }

  void GoLive() {
    const uint64_t now = scripted_.NowMicros();
    const HostClock clock = scripted_.LocalClock();
    tm t = {};
    t.tm_year = clock.year - 1900;
    t.tm_mon = clock.month - 1;
    t.tm_mday = clock.day;
    t.tm_hour = clock.hour;
    t.tm_min = clock.minute;
    t.tm_sec = clock.second;
    clock_base_micros_ = uint64_t(timegm(&t)) * 1'000'000 + uint64_t(clock.hundredths) * 10'000;
    live_since_micros_ = RealMicros();
    offset_micros_ = now - live_since_micros_;
    last_yield_ = live_since_micros_;
    live_ = true;
    // What the script held is let go where its pointer is, as a hand would.
    if (events_.held() != 0) MouseDeviceButtons(0);
    PlayerLive(&input_waiting_);
  }

  // The rows a picture changed, kept until shown.
  void Hold(const uint8_t* picture, std::span<const ChangedRect> changed) {
    for (const ChangedRect& r : changed) {
      for (int y = r.y; y < r.y + r.height; ++y)
        std::copy_n(picture + y * kScreenWidth, kScreenWidth, held_.begin() + y * kScreenWidth);
      dirty_from_ = std::min(dirty_from_, r.y);
      dirty_to_ = std::max(dirty_to_, r.y + r.height);
    }
  }

  // The rows held that differ from those shown go to the page.
  void Flush() {
    int from = dirty_from_, to = dirty_to_;
    dirty_from_ = kScreenHeight;
    dirty_to_ = 0;
    auto row_same = [this](int y) {
      return std::equal(held_.begin() + y * kScreenWidth, held_.begin() + (y + 1) * kScreenWidth,
                        shown_.begin() + y * kScreenWidth);
    };
    while (from < to && row_same(from)) ++from;
    while (to > from && row_same(to - 1)) --to;
    if (from >= to) return;
    const ChangedRect rows{0, from, kScreenWidth, to - from};
    PictureToPixels(held_.data(), palette_, rgba_.data(), rows);
    std::copy(held_.begin() + from * kScreenWidth, held_.begin() + to * kScreenWidth,
              shown_.begin() + from * kScreenWidth);
    PlayerShow(rgba_.data(), from, to - from);
  }

  void Wait(uint64_t micros, bool for_input) {
    // The shell's time less the offset is the real clock's, modulo 2^64 as the offset is.
    PlayerWait(double(micros - offset_micros_) / 1000.0, for_input ? 1 : 0);
    last_yield_ = RealMicros();
  }

  HeldEvents events_;
  ScriptedHost scripted_;
  bool live_ = false;
  bool settled_ = false;
  int input_waiting_ = 0;
  int pumps_ = 0;
  uint64_t last_yield_ = 0;
  // Live: the shell's clock is the real one plus this, running on from the script's.
  uint64_t offset_micros_ = 0;
  uint64_t clock_base_micros_ = 0;
  uint64_t live_since_micros_ = 0;
  const PixelPalette palette_ = MakePixelPalette(PixelOrder::kRgbaBytes);
  std::vector<uint8_t> held_ = std::vector<uint8_t>(kPictureSize, 0);
  // No colour of the picture: its first showing is whole, over what the canvas had.
  std::vector<uint8_t> shown_ = std::vector<uint8_t>(kPictureSize, 0xFF);
  std::vector<uint32_t> rgba_ = std::vector<uint32_t>(kPictureSize, 0xFF000000u);
  int dirty_from_ = 0, dirty_to_ = kScreenHeight;
};

PlayedHost* the_host = nullptr;

PlayedHost& PlayedHost::Self() {
  return *the_host;
}

}  // namespace

Host& PlayedPageHost(ScriptEvents& source) {
  static PlayedHost host(source);
  the_host = &host;
  return host;
}

void TellScriptFault(const std::string& fault) {
  PlayerParsed(fault.c_str(), 0, nullptr, 0);
}

void TellScriptRead(double end_seconds, std::span<const double> moments) {
  PlayerParsed(nullptr, end_seconds, moments.data(), int(moments.size()));
}
