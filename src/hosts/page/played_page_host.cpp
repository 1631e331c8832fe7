// What this host does of docs/hosts.md's checklist:
// - the played host of src/hosts/played/, made by PlayedPageHost() for the
//   player's entry point (src/programs/page_player/main.cpp), with the link
//   below to the worker's script (player_calls.h);
// - its ends: the script's end and the shell's go to the worker, which ends
//   the run with the worker or has it taken over;
// - signals: none reach a worker;
// - the link's waits hand the worker back to the browser until their time
//   or the next message from the page.
#include "hosts/page/played_page_host.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

#include "hosts/page/player_calls.h"
#include "hosts/played/played_host.h"
#include "platform/graphics/display.h"
#include "platform/graphics/pixels.h"

namespace {

constexpr std::size_t kPictureSize = std::size_t(kScreenWidth) * kScreenHeight;
constexpr uint64_t kForever = std::numeric_limits<uint64_t>::max();

class PageLink final : public PlayLink {
 public:
  uint64_t RealMicros() override { return uint64_t(PlayerRealMicros()); }

  std::optional<PlayCommand> Wait(uint64_t until) override {
    int c[5] = {};
    double speed = 1;
    if (PlayerWait(until == kForever ? -1.0 : double(until), c, &speed) == 0) return std::nullopt;
    PlayCommand command;
    command.kind = PlayCommand::Kind(c[0]);
    command.over = c[1] != 0;
    command.held = uint8_t(c[2]);
    command.x = c[3];
    command.y = c[4];
    command.speed = speed;
    return command;
  }

  // The rectangle around what changed, as RGBA, the shell's arrow drawn:
  // the page's cursor stays the viewer's. A moving arrow is a few dozen
  // pixels a side, not whole rows.
  void Show(const uint8_t* bare, std::span<const ChangedRect> bands, const PointerImage& pointer,
            uint64_t micros) override {
    ChangedRect composed[kMaxChangedRects];
    const int count = composed_.Update(bare, bands, pointer, composed);
    const uint8_t* picture = composed_.picture();
    const std::span<const ChangedRect> changed(composed, std::size_t(count));
    int top = kScreenHeight, bottom = 0, left = kScreenWidth, right = 0;
    for (const ChangedRect& r : changed) {
      top = std::min(top, r.y);
      bottom = std::max(bottom, r.y + r.height);
      left = std::min(left, r.x);
      right = std::max(right, r.x + r.width);
    }
    if (top >= bottom || left >= right) return;
    const ChangedRect around{left, top, right - left, bottom - top};
    PictureToPixels(picture, palette_, rgba_.data(), around);
    PlayerShow(rgba_.data(), around.x, around.y, around.width, around.height,
               live_ ? -1.0 : double(micros) / 1e6);
  }

  void At(uint64_t) override {}

  void Ended(std::optional<int> code) override { PlayerEnded(code ? 1 : 0, code.value_or(0)); }

  // A page cannot move the viewer's cursor.
  void Warp(int, int) override {}

  // The played shell's text is the viewer's only once taken over, as in the
  // window: every fresh run of a seek would print its start-up line again.
  void Console(std::string_view text) override {
    if (live_) PlayerConsole(text.data(), int(text.size()));
  }

  void TakingOver(int, int, uint8_t) override {
    live_ = true;
    PlayerTakingOver();
  }

  [[noreturn]] void Exit(int code) override {
    PlayerExit(code);
    std::abort();
  }

 private:
  bool live_ = false;
  const PixelPalette palette_ = MakePixelPalette(PixelOrder::kRgbaBytes);
  std::vector<uint32_t> rgba_ = std::vector<uint32_t>(kPictureSize, 0xFF000000u);
  ComposedPicture composed_;
};

// The played host, but for a poster of the first settled picture: the run
// shows what the shell shows when it first waits for input, and ends there.
class PosterAtSettle final : public Host {
 public:
  PosterAtSettle(PlayedHost& played, PageLink& link, bool poster)
      : played_(played), link_(link), poster_(poster) {}

  bool OpenDisplay() override { return played_.OpenDisplay(); }
  void CloseDisplay() override { played_.CloseDisplay(); }
  void PumpInput() override { played_.PumpInput(); }
  void WarpPointer(int x, int y) override { played_.WarpPointer(x, y); }
  void Present(const uint8_t* picture, std::span<const ChangedRect> changed,
               const PointerImage& pointer) override {
    played_.Present(picture, changed, pointer);
  }
  uint64_t FrameIntervalMicros() override { return played_.FrameIntervalMicros(); }
  uint64_t NowMicros() override { return played_.NowMicros(); }
  HostClock LocalClock() override { return played_.LocalClock(); }
  void SleepUntil(uint64_t micros) override { played_.SleepUntil(micros); }
  void WaitForInput(uint64_t micros) override {
    if (poster_) {
      std::vector<uint8_t> picture(kPictureSize);
      ComposePicture(picture.data());
      const ChangedRect whole{0, 0, kScreenWidth, kScreenHeight};
      // The arrow is in the composed picture already.
      link_.Show(picture.data(), std::span<const ChangedRect>(&whole, 1), PointerImage{},
                 played_.NowMicros());
      PlayerHold();
    }
    played_.WaitForInput(micros);
  }
  bool ConsoleWrite(std::string_view text) override { return played_.ConsoleWrite(text); }
  [[noreturn]] void Exit(int code) override { played_.Exit(code); }

 private:
  PlayedHost& played_;
  PageLink& link_;
  bool poster_;
};

}  // namespace

void TellScriptFault(const std::string& fault) {
  PlayerParsed(fault.c_str(), 0, nullptr, 0);
}

Host& PlayedPageHost(ScriptEvents& events, const Script& whole, std::span<const double> moments) {
  for (const ScriptMark& mark : whole.marks)
    PlayerMark(double(mark.at_micros) / 1e6, mark.text.c_str());
  const double start =
      PlayerParsed(nullptr, double(whole.end_micros) / 1e6, moments.data(), int(moments.size()));
  PlaySettings settings;
  int paused = 0;
  PlayerSettings(&settings.speed, &paused);
  settings.paused = paused != 0;
  const bool poster = start < 0;
  settings.start_micros = poster ? kForever : uint64_t(start * 1e6);
  static PageLink link;
  static PlayedHost played(events, link, settings);
  static PosterAtSettle host(played, link, poster);
  return host;
}
