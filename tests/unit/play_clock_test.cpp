// The played clock against a real clock of the test's own: how far virtual
// time may have run, and when a wait for a moment ends.
#include "hosts/played/play_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

struct Step {
  enum Kind { kStart, kSpeed, kPause, kResume } kind;
  uint64_t real;
  uint64_t value = 0;  // the virtual start, or the speed in hundredths
};

TEST(PlayClock, RunsAtItsSpeedFromWhereItWasLastSetAndStandsWhilePaused) {
  const struct {
    const char* what;
    std::vector<Step> steps;
    uint64_t real_now;
    uint64_t allowed;
  } cases[] = {
      {"at one to one", {{Step::kStart, 1000, 0}}, 1500, 500},
      {"before its start", {{Step::kStart, 1000, 70}}, 400, 70},
      {"from a seek", {{Step::kStart, 1000, 60'000'000}}, 3000, 60'002'000},
      {"twice as fast", {{Step::kStart, 0, 0}, {Step::kSpeed, 0, 200}}, 1000, 2000},
      {"a quarter", {{Step::kStart, 0, 0}, {Step::kSpeed, 0, 25}}, 1000, 250},
      {"faster from halfway", {{Step::kStart, 0, 0}, {Step::kSpeed, 1000, 400}}, 2000, 1000 + 4000},
      {"paused", {{Step::kStart, 0, 0}, {Step::kPause, 700}}, 5000, 700},
      {"paused and resumed",
       {{Step::kStart, 0, 0}, {Step::kPause, 700}, {Step::kResume, 5000}},
       5300,
       1000},
      {"no faster than 8x", {{Step::kStart, 0, 0}, {Step::kSpeed, 0, 1600}}, 100, 800},
      {"no slower than 0.25x", {{Step::kStart, 0, 0}, {Step::kSpeed, 0, 1}}, 100, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlayClock clock;
    for (const Step& s : c.steps) switch (s.kind) {
        case Step::kStart:
          clock.Start(s.value, s.real);
          break;
        case Step::kSpeed:
          clock.SetSpeed(double(s.value) / 100, s.real);
          break;
        case Step::kPause:
          clock.Pause(s.real);
          break;
        case Step::kResume:
          clock.Resume(s.real);
          break;
      }
    EXPECT_EQ(clock.Allowed(c.real_now), c.allowed);
    // A wait for the moment allowed ends no later than now, and one for a
    // moment beyond it ends later, or never while paused.
    EXPECT_LE(clock.RealWhen(c.allowed), std::max(c.real_now, c.steps.back().real));
    if (clock.paused())
      EXPECT_EQ(clock.RealWhen(c.allowed + 1), std::numeric_limits<uint64_t>::max());
    else
      EXPECT_GT(clock.RealWhen(c.allowed + 1), c.real_now);
  }
}

TEST(PlayClock, TheSpeedStepsThroughItsTableAndStopsAtItsEnds) {
  const struct {
    double from;
    int step;
    double to;
  } cases[] = {{1, 1, 2}, {1, -1, 0.5}, {8, 1, 8},      {0.25, -1, 0.25},
               {3, 1, 4}, {3, -1, 2},   {0.5, -1, 0.25}};
  for (const auto& c : cases)
    EXPECT_EQ(SteppedPlaySpeed(c.from, c.step), c.to) << c.from << " " << c.step;
}

}  // namespace
