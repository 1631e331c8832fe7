// The contract every host keeps (docs/hosts.md), as the scripted host keeps
// it. The one table of the contract, with a column for each host, is
// tests/window/host_contract_test.sh; this is its scripted host's column,
// and names the same cases, the ones it cannot run and where the rest are held.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/mouse_driver/mouse_driver.h"
#include "shell_harness.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBlack = 0, kWhite = 15;
constexpr char kShutDown[] = "click 20 470\nwait 500\nclick 20 445\nwait 100\n";

// Whether the shell's pointer is drawn with its tip at (x, y): the tip
// black, the edge beside it white, whatever lies beneath.
bool PointerAt(const Picture& picture, int x, int y) {
  return PixelAt(picture, x, y) == kBlack && PixelAt(picture, x + 1, y) == kWhite &&
         PixelAt(picture, x + 2, y + 1) == kWhite;
}

// The shell's picture changed (the pointer moved): the host is given the
// picture as composed, pointer included, and it differs from the one before.
void ChangeReachesTheScreen() {
  const ShellRun run =
      RunShell({.script = "wait 100\nshot before\n" + Move(300, 200) + "wait 100\nshot after\n"});
  ASSERT_TRUE(run.failures.empty());
  EXPECT_EQ(run.presented.at("after"), run.Shot("after"));
  EXPECT_NE(run.presented.at("after"), run.presented.at("before"));
  EXPECT_TRUE(PointerAt(run.presented.at("after"), 300, 200));
}

// The driver's polls counted between two probes, inside the shell's process.
int polls = 0;
void CountPoll(int, int, uint8_t) {
  ++polls;
}

// An idle shell waits on the host: a wait of 50 s takes no more polls than
// one of 5 s, so the wait, not the polling, passes the time; a move at its
// end is answered at that moment.
void IdleWaitCostsNothing() {
  ShellSetup setup;
  setup.probes["begin"] = [] {
    polls = 0;
    ObserveDriverPolls(CountPoll);
    return std::string();
  };
  setup.probes["polls"] = [] { return std::to_string(polls); };
  setup.script =
      "time 10:30:00\nwait 100\nprobe begin\nwait 5000\nprobe polls\nprobe begin\n"
      "wait 50000\nprobe polls\n" +
      Move(300, 200) + "shot moved\n";
  const ShellRun run = RunShell(setup);
  ASSERT_TRUE(run.failures.empty());
  const std::vector<std::string>& counted = run.probes.at("polls");
  ASSERT_EQ(counted.size(), 2u);
  const int short_wait = std::stoi(counted[0]), long_wait = std::stoi(counted[1]);
  EXPECT_LE(long_wait, short_wait) << "polls in 5 s of rest: " << short_wait;
  EXPECT_TRUE(PointerAt(run.presented.at("moved"), 300, 200));
}

// Every end of the program finishes the recording, and rovos-replay's movie:
// the shell's shut-down and its run-time error (both through Halt) with
// their exit code, the script run out with none.
void EveryWayOutFinishes() {
  const struct {
    const char* what;
    std::string script;
    std::optional<std::string> config;
    const char* last_line;  // of the recording
  } cases[] = {
      {"the shut-down", std::string("wait 100\n") + kShutDown, "3\r\n", "expect exit 0"},
      {"a run-time error", "wait 100\n", std::nullopt, "expect exit 2"},
      {"the script run out", "wait 100\n", "3\r\n", "wait"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ShellRun run = RunShell({.script = c.script, .config = c.config, .record = "rec.txt"});
    const std::string recording = run.File("rec.txt").value_or("");
    const std::size_t last = recording.rfind('\n', recording.size() - 2);
    ASSERT_NE(last, std::string::npos) << recording;
    EXPECT_TRUE(recording.substr(last + 1).starts_with(c.last_line)) << recording;
    EXPECT_TRUE(recording.ends_with("\n"));

    // The scripted host of rovos-replay: the movie ends with its trailer.
    const fs::path folder = run.folder;
    std::ofstream(folder / "s.txt", std::ios::binary)
        << (c.config ? "" : "config none\n") << c.script;
    const std::string command = "cd '" + folder.string() +
                                "' && '" ROVOS_REPLAY
                                "' --scratch --gif movie.gif s.txt >/dev/null 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const std::string gif = ReadFile(folder / "movie.gif");
    ASSERT_GE(gif.size(), 7u);
    EXPECT_EQ(gif.substr(0, 6), "GIF89a");
    EXPECT_EQ(gif.back(), ';') << "no trailer: the movie was not finished";
  }
}

struct ContractCase {
  const char* name;
  void (*check)();
  // Where check is null: why the scripted host has no such case, or which
  // test already holds it.
  const char* otherwise;
};

// The rows of tests/window/host_contract_test.sh, in its order.
constexpr ContractCase kContract[] = {
    {"PictureChangeReachesTheScreen", ChangeReachesTheScreen, nullptr},
    {"ClickWholeBetweenTwoPollsIsAnswered", nullptr,
     "held by MainLoop.AClickThatCameWholeBetweenTwoPollsIsAnsweredAsAnyClick "
     "(tests/shell/main_loop_test.cpp)"},
    {"IdleWaitCostsNothingAndReturnsOnInput", IdleWaitCostsNothing, nullptr},
    {"AltEnterKeepsThePointersPixel", nullptr,
     "not applicable: the scripted host has no window and no keys"},
    {"ScaleThatDoesNotFitIsClamped", nullptr,
     "not applicable: the scripted host has no screen to fit; rovos-replay's --scale only "
     "enlarges its pictures"},
    {"EveryWayOutFinishesRecordingAndMovie", EveryWayOutFinishes, nullptr},
};

class HostContract : public testing::TestWithParam<ContractCase> {};

TEST_P(HostContract, ScriptedHost) {
  const ContractCase& c = GetParam();
  if (c.check == nullptr) GTEST_SKIP() << c.otherwise;
  c.check();
}

INSTANTIATE_TEST_SUITE_P(Cases, HostContract, testing::ValuesIn(kContract),
                         [](const testing::TestParamInfo<ContractCase>& c) {
                           return std::string(c.param.name);
                         });

}  // namespace
