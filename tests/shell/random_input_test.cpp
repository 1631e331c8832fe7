// Seeded random input over the whole shell (random_shell.h). A short run is
// part of every test run; the soak (`make soak`) runs it at length and
// prints how often each menu, dialog and entry was reached.
//
//   ROVOS_RANDOM_SEED=N   the seed (the short run's seeds, or the soak's)
//   ROVOS_RANDOM_CALLS=N  driver calls (the soak's; a million unless set)
//   ROVOS_RANDOM_PICTURE=FILE.png  where a failure leaves the screen it saw
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "random_shell.h"

namespace {

std::optional<uint64_t> FromEnvironment(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  return std::strtoull(text, nullptr, 10);
}

// What every short run must have come to, or the input is not aimed well.
const char* const kMustReach[] = {
    "shell runs started",
    "shut down from the start menu",
    "start menu opened",
    "start menu: O firme R.O.V. highlighted",
    "start menu: Programy highlighted",
    "start menu: Nastavenia highlighted",
    "start menu: Napoveda highlighted",
    "start menu: Vypnut R.O.V. OS highlighted",
    "start menu: O firme R.O.V. chosen",
    "start menu: Nastavenia chosen",
    "start menu: Napoveda chosen",
    "start menu: Vypnut R.O.V. OS chosen",
    "Programs submenu shown",
    "start tip shown",
    "date tip shown",
    "clock menu opened",
    "clock menu: Nastavit cas chosen",
    "clock menu: Nastavit datum chosen",
    "desktop menu opened",
    "About dialog",
    "colour dialog (Farba plochy)",
    "colour dialog: OK",
    "colour dialog: Zrusit",
    "colour dialog: new colour stored in config.cfg",
    "resolution dialog (Rozlisenie)",
    "resolution dialog: OK",
    "resolution dialog: Zrusit",
};

TEST(RandomInput, ShortRunsKeepEveryInvariantAndReachEveryMenuAndDialog) {
  std::vector<uint64_t> seeds = {1, 2, 3};
  if (const auto seed = FromEnvironment("ROVOS_RANDOM_SEED")) seeds = {*seed};
  // What is reached counts over all the runs together, so that a change of
  // the shell that gives a seed other input does not leave a rare entry out.
  std::map<std::string, uint64_t> reached;
  std::string report;
  for (const uint64_t seed : seeds) {
    const RandomRunResult run = RunRandomInput({.seed = seed, .calls = 400'000});
    EXPECT_EQ(run.failure, "") << "seed " << seed;
    for (const auto& [name, count] : run.reach) reached[name] += count;
    report += "seed " + std::to_string(seed) + ": " + ReachReport(run);
  }
  for (const char* name : kMustReach) EXPECT_GT(reached[name], 0u) << "never reached " << name;
  EXPECT_GE(reached["shell runs started"], reached["shut down from the start menu"])
      << "a shell run ended without being counted";
  EXPECT_GE(reached["shell runs started"], 2u)
      << "the shell was never started again after shutting down";
  if (HasFailure()) std::printf("%s", report.c_str());
}

// Seeds that once found a press seen with the pointer already on the next
// start menu entry, whose block then drew over the closed menu.
TEST(RandomInput, SeedsThatOnceFoundAFaultStayClean) {
  for (const uint64_t seed : {2026, 105}) {
    const RandomRunResult run = RunRandomInput({.seed = seed, .calls = 900'000});
    EXPECT_EQ(run.failure, "") << "seed " << seed;
  }
}

TEST(RandomInput, TheSameSeedGivesTheSameRun) {
  const RandomRunResult first = RunRandomInput({.seed = 11, .calls = 60'000});
  const RandomRunResult again = RunRandomInput({.seed = 11, .calls = 60'000});
  const RandomRunResult other = RunRandomInput({.seed = 12, .calls = 60'000});
  ASSERT_EQ(first.failure, "");
  EXPECT_EQ(again.digest, first.digest);
  EXPECT_EQ(again.steps, first.steps);
  EXPECT_EQ(again.passes, first.passes);
  EXPECT_NE(other.digest, first.digest);
}

// The checks themselves: a taskbar pixel changed behind the shell's back is
// reported at the next pass, with the seed and the step to reproduce it by.
TEST(RandomInput, AFaultIsReportedWithItsSeedAndStep) {
  const RandomRunResult run = RunRandomInput({.seed = 7, .calls = 200'000, .spoil_at_step = 300});
  const std::size_t step = run.failure.find("seed 7, step ");
  ASSERT_NE(step, std::string::npos) << run.failure;
  EXPECT_GE(std::stoull(run.failure.substr(step + 13)), 300u) << run.failure;
  EXPECT_NE(run.failure.find("colour 6 at (300, 470)"), std::string::npos) << run.failure;
  const RandomRunResult again = RunRandomInput({.seed = 7, .calls = 200'000, .spoil_at_step = 300});
  EXPECT_EQ(again.failure, run.failure) << "the same seed must fail the same way";
}

TEST(RandomInput, DISABLED_Soak) {
  const uint64_t calls = FromEnvironment("ROVOS_RANDOM_CALLS").value_or(1'000'000);
  const uint64_t seed = FromEnvironment("ROVOS_RANDOM_SEED")
                            .value_or(std::chrono::system_clock::now().time_since_epoch() /
                                      std::chrono::microseconds(1) % 1'000'000'007);
  std::printf("Soak: seed %llu, %llu driver calls\n", (unsigned long long)seed,
              (unsigned long long)calls);
  const auto start = std::chrono::steady_clock::now();
  const RandomRunResult run = RunRandomInput({.seed = seed, .calls = calls});
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s", ReachReport(run).c_str());
  std::printf("in %.1f s; reproduce with: make soak SEED=%llu SOAK_CALLS=%llu\n", seconds,
              (unsigned long long)seed, (unsigned long long)calls);
  EXPECT_EQ(run.failure, "");
}

}  // namespace
