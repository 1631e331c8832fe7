// The played host on a real clock of the test's own, which moves only when
// the host waits: no picture is shown before its moment at the speed, the
// script lasts its length at that speed, and the picture where the playing
// begins (a seek) and where it ends is the one a straight run shows there.
#include "hosts/played/played_host.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/graphics/display.h"
#include "platform/seam/host.h"
#include "shell/startup.h"
#include "shell_harness.h"

namespace {

namespace fs = std::filesystem;

// The desktop, the start menu from 1.05 s, its Programs submenu a second after the pointer rests on
// it at 3.1 s; 6 s in all.
constexpr char kScript[] =
    "config \"3\\r\\n\"\n"
    "move 300 300\nwait 1000\nclick 20 470\nwait 950\nshot menu\n"
    "wait 1000\nmove 60 425\nwait 100\nmove 60 385\nwait 1900\nshot submenu\nwait 1000\n";

struct Shown {
  uint64_t micros, real;
};

// What the viewer asks, at a moment of the real clock.
struct Asked {
  uint64_t real;
  PlayCommand command;
};

// The controller: its clock stands while the shell works and moves to the
// moment each wait asks for; the run ends when the script does.
class TestLink final : public PlayLink {
 public:
  // end_after: a live session ends when the real clock reaches it.
  TestLink(std::string results, std::vector<Asked> asked, uint64_t end_after)
      : results_(std::move(results)), asked_(std::move(asked)), end_after_(end_after) {}
  uint64_t RealMicros() override { return real_; }
  std::optional<PlayCommand> Wait(uint64_t until) override {
    if (next_ < asked_.size() && asked_[next_].real <= std::max(until, real_)) {
      real_ = std::max(real_, asked_[next_].real);
      return asked_[next_++].command;
    }
    if (until == std::numeric_limits<uint64_t>::max() && !live_) Finish();
    if (until > real_) real_ = std::min(until, end_after_);
    if (real_ >= end_after_) Finish();
    return std::nullopt;
  }
  // The picture as a viewer sees it, the pointer laid over it.
  void Show(const uint8_t* picture, std::span<const ChangedRect> changed,
            const PointerImage& pointer, uint64_t micros) override {
    ChangedRect composed[kMaxChangedRects];
    composed_.Update(picture, changed, pointer, composed);
    picture_.assign(composed_.picture(), composed_.picture() + picture_.size());
    if (shown_.empty()) first_ = picture_;
    shown_.push_back({micros, real_});
  }
  void At(uint64_t) override {}
  void Ended(std::optional<int>) override { Finish(); }
  void Warp(int, int) override {}
  void Console(std::string_view) override {}
  void TakingOver(int, int, uint8_t) override { live_ = true; }
  [[noreturn]] void Exit(int) override { Finish(); }

 private:
  [[noreturn]] void Finish() {
    std::ofstream out(results_, std::ios::binary);
    out << real_ << "\n" << shown_.size() << "\n";
    for (const Shown& s : shown_) out << s.micros << " " << s.real << "\n";
    out.write(reinterpret_cast<const char*>(first_.data()), std::streamsize(first_.size()));
    out.write(reinterpret_cast<const char*>(picture_.data()), std::streamsize(picture_.size()));
    out.close();
    _exit(0);
  }

  std::string results_;
  std::vector<Asked> asked_;
  uint64_t end_after_;
  bool live_ = false;
  std::size_t next_ = 0;
  uint64_t real_ = 0;
  std::vector<Shown> shown_;
  ComposedPicture composed_;
  Picture picture_ = Picture(kScreenWidth * kScreenHeight, 0);
  Picture first_ = Picture(kScreenWidth * kScreenHeight, 0);
};

struct Played {
  uint64_t real_at_end = 0;
  std::vector<Shown> shown;
  Picture first, last;
};

Played Play(const PlaySettings& settings, const std::vector<Asked>& asked,
            uint64_t end_after = std::numeric_limits<uint64_t>::max()) {
  const fs::path folder = fs::temp_directory_path() / ("played-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "config.cfg") << "3\r\n";
  fs::copy_file(ROVOS_LITT_CHR, folder / "LITT.CHR", fs::copy_options::overwrite_existing);
  const std::string results = (folder / "results").string();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    Script script;
    ScriptError error;
    if (!ParseScript(kScript, script, error)) _exit(126);
    script.events.push_back({script.end_micros, 0, CallProbe{}});
    static ScriptEventList events(script.events);
    static TestLink link(results, asked, end_after);
    static PlayedHost host(events, link, settings);
    UseHost(host);
    ShellMain();
    _exit(125);
  }
  int status = 0;
  waitpid(child, &status, 0);
  Played played;
  std::ifstream in(results, std::ios::binary);
  std::size_t count = 0;
  in >> played.real_at_end >> count;
  played.shown.resize(count);
  for (Shown& s : played.shown) in >> s.micros >> s.real;
  in.get();
  played.first.resize(kScreenWidth * kScreenHeight);
  played.last.resize(kScreenWidth * kScreenHeight);
  in.read(reinterpret_cast<char*>(played.first.data()), std::streamsize(played.first.size()));
  in.read(reinterpret_cast<char*>(played.last.data()), std::streamsize(played.last.size()));
  fs::remove_all(folder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return played;
}

TEST(PlayedHost, ShowsEachPictureAtItsMomentAndTheStraightRunsPictures) {
  const ShellRun straight = RunShell({.script = kScript});
  ASSERT_TRUE(straight.failures.empty());
  using Kind = PlayCommand::Kind;
  const struct {
    const char* what;
    PlaySettings settings;
    const char* first;  // the straight run's shot the first picture equals; none: the start
    std::vector<Asked> asked;
    double real_length;  // how long it plays on the real clock, in seconds
  } cases[] = {
      {"from the start at 1x", {0, 1, false}, nullptr, {}, 6},
      {"from the start at 8x", {0, 8, false}, nullptr, {}, 0.75},
      {"at a quarter", {0, 0.25, false}, nullptr, {}, 24},
      {"from a seek into the menu", {2'000'000, 1, false}, "menu", {}, 4},
      {"from a seek into the submenu at 2x", {4'700'000, 2, false}, "submenu", {}, 0.65},
      {"paused for two seconds",
       {0, 1, false},
       nullptr,
       {{1'000'000, {.kind = Kind::kPause}}, {3'000'000, {.kind = Kind::kResume}}},
       8},
      {"begun paused", {0, 1, true}, nullptr, {{500'000, {.kind = Kind::kResume}}}, 6.5},
      {"sought on from half a second to 4.7 s",
       {0, 1, false},
       nullptr,
       {{500'000, {.kind = Kind::kSeek, .micros = 4'700'000}}},
       1.8},
      // Within a still stretch, the same picture.
      {"sought to just before where it is",
       {0, 1, false},
       nullptr,
       {{500'000, {.kind = Kind::kSeek, .micros = 400'000}}},
       6.1},
      {"twice as fast after a second",
       {0, 1, false},
       nullptr,
       {{1'000'000, {.kind = Kind::kSpeed, .speed = 2}}},
       3.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Played played = Play(c.settings, c.asked);
    ASSERT_FALSE(played.shown.empty());
    // The first picture is the whole picture of the start, at once: as the
    // shell comes to its first poll there, or to a look due at that moment.
    EXPECT_GE(played.shown.front().micros, c.settings.start_micros);
    EXPECT_LE(played.shown.front().micros, c.settings.start_micros + 1000);
    EXPECT_EQ(played.shown.front().real, 0u);
    if (c.first != nullptr) {
      EXPECT_TRUE(played.first == straight.Shot(c.first));
    }
    // From there no picture comes before its moment at the speed, where
    // the viewer asks nothing.
    const double from = double(played.shown.front().micros);
    if (c.asked.empty())
      for (const Shown& s : played.shown) {
        const double allowed = from + double(s.real) * c.settings.speed;
        EXPECT_LE(double(s.micros), allowed + 1) << s.micros << " shown at " << s.real;
      }
    // The script's length at the speed, and no longer than a settling of its end.
    EXPECT_NEAR(double(played.real_at_end) / 1e6, c.real_length, 0.02);
    EXPECT_TRUE(played.last == straight.Shot("submenu"));
  }
}

// Taken over with the start menu open: the script's later moves never come,
// so its submenu never opens, and the shell's pointer is where the viewer's
// is, drawn by the shell that now runs live on the real clock.
TEST(PlayedHost, ATakeOverStopsTheScriptAndTheShellGoesOnWithTheViewersPointer) {
  using Kind = PlayCommand::Kind;
  const ShellRun straight = RunShell({.script = kScript});
  const Played played =
      Play({0, 1, false},
           {{2'000'000, {.kind = Kind::kTakeOver, .over = true, .x = 400, .y = 300}},
            {2'500'000, {.kind = Kind::kMoved, .x = 420, .y = 310}}},
           6'000'000);
  ASSERT_FALSE(played.shown.empty());
  EXPECT_EQ(played.real_at_end, 6'000'000u);
  EXPECT_GE(played.shown.back().real, 2'500'000u);
  EXPECT_FALSE(played.last == straight.Shot("submenu"));
  // The pointer's tip black, its edge white beside it.
  const auto pixel = [&](int x, int y) { return played.last[std::size_t(y) * kScreenWidth + x]; };
  EXPECT_EQ(pixel(420, 310), 0);
  EXPECT_EQ(pixel(421, 310), 15);
  // The start menu still open, as the take-over found it.
  EXPECT_EQ(pixel(120, 350), straight.Shot("menu")[350 * kScreenWidth + 120]);
}

}  // namespace
