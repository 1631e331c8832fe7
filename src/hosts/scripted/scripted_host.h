// A host with no window and no real time: the pointer, the buttons and the
// clock follow an input script, and what is shown is handed to hooks. When
// the shell only polls and nothing is due, virtual time jumps to the next
// scripted moment, so seconds of script run in milliseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/seam/host.h"
#include "script/script.h"

struct ScriptedHostHooks {
  // picture: as shown, pointer included; screen: the framebuffer alone.
  std::function<void(std::string_view name, const uint8_t* picture, const uint8_t* screen)> shot;
  // Every presented picture, pointer included, with the virtual time it shows from.
  std::function<void(const uint8_t* picture, uint64_t micros)> present;
  std::function<void(int line, const std::string& message)> failure;
  std::function<void(std::string_view name)> probe;
  std::function<void(std::string_view text)> console;
  // Neither may return.
  std::function<void(int code)> exit;
  std::function<void()> script_ended;
  // The shell did not settle within kSettleMicros: a look at that line is
  // taken as the picture is, or with line 0, the script ends all the same
  // (script_ended follows).
  std::function<void(int line)> unsettled;
};

// How long a look, or the script's end, waits in virtual time for the shell
// to settle into polling. A shell that redraws without end (both buttons
// held on the clock) never does. The shell's animations wait in Delay,
// where a look is taken at its moment, so no real run comes near it.
inline constexpr uint64_t kSettleMicros = 10'000'000;

struct ScriptedClockStart {
  int year = 2026, month = 12, day = 21;
  int seconds_of_day = 10 * 3600 + 30 * 60;
};

// A script's events held in memory, as a test gives them.
class ScriptEventList final : public ScriptEvents {
 public:
  explicit ScriptEventList(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
  const ScriptEvent* Peek() override { return next_ < events_.size() ? &events_[next_] : nullptr; }
  void Pop() override { ++next_; }

 private:
  std::vector<ScriptEvent> events_;
  std::size_t next_ = 0;
};

class ScriptedHost final : public Host {
 public:
  ScriptedHost(std::vector<ScriptEvent> events, ScriptedHostHooks hooks);
  // Takes the events from source, which outlives the host.
  ScriptedHost(ScriptEvents& source, ScriptedHostHooks hooks);

  // With no display, InitGraph fails as on a machine without a VGA.
  bool display_available = true;

  bool OpenDisplay() override;
  void CloseDisplay() override;
  void PumpInput() override;
  void WarpPointer(int x, int y) override;
  void Present(const uint8_t* picture, std::span<const ChangedRect> changed,
               const PointerImage& pointer) override;
  uint64_t FrameIntervalMicros() override { return 0; }
  uint64_t NowMicros() override { return now_micros_; }
  HostClock LocalClock() override;
  void SleepUntil(uint64_t micros) override;
  void WaitForInput(uint64_t micros) override;
  bool ConsoleWrite(std::string_view text) override;
  [[noreturn]] void Exit(int code) override;

  // The script line of the event being applied, for a hook that reports it.
  int line() const { return line_; }

 private:
  static int64_t StartOfClock();
  bool Due(uint64_t micros);
  // The next event, which is due; observing or not.
  bool DueObserving(uint64_t micros);
  bool DueInput(uint64_t micros);
  bool Finished() { return Next() == nullptr; }
  // The next event, as the source gives it until it is taken off.
  const ScriptEvent* Next();
  // The moment a look due, or the script's end, began to wait for the shell.
  std::optional<uint64_t> WaitingSince();
  // Applies the next event, taken off the script first.
  void ApplyNext();
  void Apply(const ScriptEvent& event);
  // What each event of a script does.
  void Do(const SetTimeOfDay& time);
  void Do(const SetDate& date);
  void Do(const MovePointer& move);
  void Do(const PressButton& press);
  void Do(const ReleaseButton& release);
  void Do(const SaveShot& shot);
  void Do(const ExpectPixel& expect);
  void Do(const CallProbe& probe);
  int64_t NowSeconds() const;

  std::optional<ScriptEventList> own_events_;
  ScriptEvents* events_;
  const ScriptEvent* next_ = nullptr;
  bool peeked_ = false;
  int line_ = 0;
  ScriptedHostHooks hooks_;
  std::vector<uint8_t> picture_;
  ComposedPicture composed_;
  uint64_t now_micros_ = 0;
  // Local time is this many seconds (since 1970, the local calendar) at virtual time 0.
  int64_t clock_base_seconds_;
  uint8_t held_ = 0;
  // The calendar of the last second the clock was read in.
  std::optional<int64_t> calendar_second_;
  HostClock calendar_{};
  bool started_ = false;
  // When the last event was taken; the script's end waits from then.
  std::optional<uint64_t> events_done_micros_;
};
