// A host that plays a script as it was recorded: the scripted host's model
// (the script's events, its virtual clock and its polls, so every picture is
// the one rovos-replay makes) paced against a real clock at a chosen speed,
// driven by a controller through a PlayLink. The window's player
// (rovos --play) and the page's are each one link.
//
// Pacing: no picture of a virtual moment is shown before the real clock has
// reached it at the speed, and where the shell idles or sleeps the host
// waits on the link until it has; busy polls may run a few milliseconds
// ahead, unseen. Until the start time is reached the clock runs unpaced and
// nothing is shown, then the picture of that moment is, whole (a seek); a
// seek on from there does the same. A seek back needs a fresh shell.
//
// Take-over: the script stops; the buttons it holds are released at its
// pointer, the shell's pointer goes where the viewer's is, and from then on
// the shell runs live on the real clock, its time of day running on from the
// script's, with the input the link gives.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "hosts/played/play_clock.h"
#include "hosts/scripted/scripted_host.h"
#include "platform/graphics/display.h"
#include "platform/seam/host.h"
#include "script/script.h"

// What a controller tells the played host.
struct PlayCommand {
  enum class Kind : uint8_t {
    kPause,
    kResume,
    kSpeed,     // speed
    kTakeOver,  // the viewer's pointer at x, y, when over (a picture pixel)
    kMoved,     // after a take-over: the pointer at x, y
    kButtons,   // after a take-over: held
    kMark,      // after a take-over: a mark in the session's recording, if any
    kSeek,      // on to micros, unpaced, then shown and played on; never before the shell
  };
  Kind kind = Kind::kPause;
  uint64_t micros = 0;
  bool over = false;
  uint8_t held = 0;
  int x = 0, y = 0;
  double speed = 1;
};

// The controller's side. Every call is made from the shell's own thread.
class PlayLink {
 public:
  // The real monotonic clock, in microseconds.
  virtual uint64_t RealMicros() = 0;
  // Waits until RealMicros reaches until, or a command comes: the command,
  // or none at the time. until at or before now only looks.
  virtual std::optional<PlayCommand> Wait(uint64_t until) = 0;
  // A picture to show, of virtual time micros (playing) or live: the
  // picture, 640x480 colour indices without the pointer, its bands changed
  // since the last, and the shell's pointer beside it, as a host is handed
  // them. While the script plays, its pointer is drawn (ComposedPicture);
  // the system's cursor stays the viewer's.
  virtual void Show(const uint8_t* picture, std::span<const ChangedRect> changed,
                    const PointerImage& pointer, uint64_t micros) = 0;
  // Where the played clock is while nothing is shown (paced or waiting).
  virtual void At(uint64_t micros) = 0;
  // The script has run out (code: the shell ended with it); the host waits
  // on the link for a take-over or for ever.
  virtual void Ended(std::optional<int> code) = 0;
  // Live: the shell moved its own pointer; and the console's text.
  virtual void Warp(int x, int y) = 0;
  virtual void Console(std::string_view text) = 0;
  // The take-over happens now, with the script's pointer at x, y and its
  // buttons held, before they are released.
  virtual void TakingOver(int x, int y, uint8_t held) = 0;
  // Live: the shell ends the program with code; never returns.
  [[noreturn]] virtual void Exit(int code) = 0;

 protected:
  ~PlayLink() = default;
};

struct PlaySettings {
  uint64_t start_micros = 0;  // run unpaced to here, then show it
  double speed = 1;
  bool paused = false;
};

class PlayedHost final : public Host {
 public:
  // events: the script's, a last look at its end appended as rovos-replay
  // does; both outlive the host.
  PlayedHost(ScriptEvents& events, PlayLink& link, const PlaySettings& settings);

  bool OpenDisplay() override;
  void CloseDisplay() override;
  void PumpInput() override;
  void WarpPointer(int x, int y) override;
  void Present(const uint8_t* picture, std::span<const ChangedRect> changed,
               const PointerImage& pointer) override;
  uint64_t FrameIntervalMicros() override;
  uint64_t NowMicros() override;
  HostClock LocalClock() override;
  void SleepUntil(uint64_t micros) override;
  void WaitForInput(uint64_t micros) override;
  bool ConsoleWrite(std::string_view text) override;
  [[noreturn]] void Exit(int code) override;

  bool live() const { return live_; }

 private:
  // The events as the model takes them: where the script's pointer is and
  // what it holds.
  class Seen final : public ScriptEvents {
   public:
    explicit Seen(ScriptEvents& source) : source_(source) {}
    const ScriptEvent* Peek() override { return source_.Peek(); }
    void Pop() override;
    int x = kScreenWidth / 2, y = kScreenHeight / 2;
    uint8_t held = 0;

   private:
    ScriptEvents& source_;
  };

  bool Seeking() { return !live_ && model_.NowMicros() < settings_.start_micros; }
  // Shows the picture of the start, once it is reached; Arrive, now.
  void ArriveWhenDue();
  void Arrive();
  // Waits until the real clock allows virtual (or a take-over or a seek
  // comes); PaceTo, the same where the shell waits for virtual, nothing
  // changing until then.
  void Pace(uint64_t virtual_micros);
  void PaceTo(uint64_t virtual_micros);
  void Obey(const PlayCommand& command);
  void TakeOver(const PlayCommand& command);
  [[noreturn]] void EndOfScript(std::optional<int> code);
  uint64_t LiveNow();
  // When the real clock reaches a live moment; never, for one beyond it.
  uint64_t LiveRealAt(uint64_t micros) const;

  Seen seen_;
  PlayLink& link_;
  PlaySettings settings_;
  ScriptedHost model_;
  PlayClock clock_;
  bool arrived_ = false;
  bool live_ = false;
  // The picture as last composed, for the whole picture at the start.
  // The picture as last presented, without the pointer, and the pointer.
  std::vector<uint8_t> picture_ = std::vector<uint8_t>(kScreenWidth * kScreenHeight, 0);
  PointerImage pointer_{};
  // Live: virtual and real time at the take-over, and the local clock then.
  uint64_t live_virtual_ = 0, live_real_ = 0;
  HostClock live_clock_{};
  int polls_ = 0;
  int marks_ = 0;
  uint64_t last_look_ = 0;
};
