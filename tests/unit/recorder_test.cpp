// The recorder's script as the replay reads it: the driver's polls on one
// side, the parsed script on the other.
#include "script/recorder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "picture_files/png_writer.h"
#include "platform/files/file_faults.h"
#include "platform/graphics/display.h"
#include "platform/mouse.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "reference_picture.h"
#include "script/script.h"
#include "shell_harness.h"
#include "test_files.h"
#include "test_host.h"

namespace {

namespace fs = std::filesystem;

// What happens in the session, at a moment of the host's clock.
struct Step {
  enum What { kMove, kButtons, kPoll, kShot } what;
  int at_ms;
  int a = 0, b = 0;
};

// The parsed events, one "MS what A B" a line, the head's time and date left out.
std::string Events(const Script& script) {
  struct Shown {
    std::ostringstream& out;
    void operator()(const SetTimeOfDay&) {}
    void operator()(const SetDate&) {}
    void operator()(const MovePointer& e) { out << "move " << e.x << ' ' << e.y; }
    void operator()(const PressButton& e) { out << "down " << int(e.button); }
    void operator()(const ReleaseButton& e) { out << "up " << int(e.button); }
    void operator()(const SaveShot& e) { out << "shot " << e.name; }
    void operator()(const ExpectPixel& e) { out << "pixel " << e.x; }
    void operator()(const CallProbe&) { out << "probe 0"; }
  };
  std::ostringstream out;
  for (const ScriptEvent& e : script.events) {
    if (e.moment() == EventMoment::kClock) continue;
    out << e.at_micros / 1000 << ' ';
    std::visit(Shown{out}, e.action);
    out << '\n';
  }
  return out.str();
}

class Recorder : public ::testing::Test {
 protected:
  void SetUp() override {
    UseHost(host);
    MouseReset();
  }

  // Records the steps, ends with exit_code, and parses what was written.
  Script RecordAndParse(const std::vector<Step>& steps, std::optional<int> exit_code, int end_ms) {
    host.now_micros = 5'000'000;  // the host's clock does not start at 0
    EXPECT_TRUE(StartRecording("session.txt"));
    for (const Step& step : steps) {
      host.now_micros = 5'000'000 + uint64_t(step.at_ms) * 1000;
      switch (step.what) {
        case Step::kMove:
          MouseDeviceMoved(step.a, step.b);
          break;
        case Step::kButtons:
          MouseDeviceButtons(uint8_t(step.a));
          break;
        case Step::kPoll:
          // The shell's loops read the position and the buttons both ways.
          if (step.a == 0)
            MouseGetPos(MouseX, MouseY);
          else
            LeftButtonDown();
          break;
        case Step::kShot:
          RecordShot("rovos-0001-replay.png");
          break;
      }
    }
    host.now_micros = 5'000'000 + uint64_t(end_ms) * 1000;
    FinishRecording(exit_code);
    EXPECT_FALSE(Recording());
    text = ReadFile("session.txt");
    Script script;
    ScriptError error;
    EXPECT_TRUE(ParseScript(text, script, error)) << error.line << ": " << error.expected << "\n"
                                                  << text;
    return script;
  }

  TemporaryCurrentFolder folder{"rovos-recorder"};
  TestHost host;
  std::string text;
};

TEST_F(Recorder, WritesWhatThePollsReturnedAsTheReplayReadsIt) {
  using S = Step;
  const struct {
    const char* what;
    std::vector<Step> steps;
    std::optional<int> exit_code;
    int end_ms;
    const char* events;  // as parsed, "MS what A B" a line
  } cases[] = {
      {"moves between two polls are one, and an unchanged poll writes nothing",
       {{S::kPoll, 10},
        {S::kMove, 100, 10, 10},
        {S::kMove, 101, 20, 25},
        {S::kMove, 102, 30, 35},
        {S::kPoll, 103},
        {S::kPoll, 104},
        {S::kPoll, 500}},
       0,
       900,
       "103 move 30 35\n"},
      {"a move back to where the last poll found the pointer is no change",
       {{S::kMove, 100, 40, 40},
        {S::kPoll, 101},
        {S::kMove, 150, 41, 40},
        {S::kMove, 160, 40, 40},
        {S::kPoll, 170}},
       std::nullopt,
       200,
       "101 move 40 40\n"},
      {"a press and release within one refresh, each seen by a poll",
       {{S::kMove, 300, 5, 470},
        {S::kButtons, 300, kLeftButton},
        {S::kPoll, 301, 1},
        {S::kButtons, 305, 0},
        {S::kPoll, 309}},
       0,
       400,
       "301 move 5 470\n301 down 1\n309 up 1\n"},
      {"a press and release that came together are seen by polls a millisecond apart",
       {{S::kButtons, 300, kLeftButton},
        {S::kButtons, 300, 0},
        {S::kPoll, 300, 1},
        {S::kPoll, 300, 1},
        {S::kPoll, 301, 1},
        {S::kMove, 305, 7, 7},
        {S::kPoll, 305}},
       0,
       400,
       "300 down 1\n301 up 1\n305 move 7 7\n"},
      {"a press and release before any poll are still seen, one poll each",
       {{S::kButtons, 300, kLeftButton}, {S::kButtons, 301, 0}, {S::kPoll, 302}, {S::kPoll, 303}},
       0,
       400,
       "302 down 1\n303 up 1\n"},
      {"both buttons, pressed and released in one look each",
       {{S::kButtons, 50, kLeftButton | kRightButton},
        {S::kPoll, 51},
        {S::kButtons, 80, kRightButton},
        {S::kPoll, 81, 1},
        {S::kButtons, 90, 0},
        {S::kPoll, 91}},
       0,
       100,
       "51 down 1\n51 down 2\n81 up 1\n91 up 2\n"},
      {"a screenshot stands at its moment, between the input around it",
       {{S::kMove, 10, 1, 2},
        {S::kPoll, 10},
        {S::kShot, 2500},
        {S::kMove, 2600, 3, 4},
        {S::kPoll, 2600}},
       0,
       3000,
       "10 move 1 2\n2500 shot rovos-0001-replay.png\n2600 move 3 4\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MouseReset();
    const Script script = RecordAndParse(c.steps, c.exit_code, c.end_ms);
    EXPECT_EQ(Events(script), c.events) << text;
    EXPECT_EQ(script.end_micros, uint64_t(c.end_ms) * 1000) << text;
    EXPECT_EQ(script.expected_exit, c.exit_code) << text;
  }
}

TEST_F(Recorder, ASessionEndedFromOutsideExpectsNoExitAndOneEndedByAnErrorItsCode) {
  const struct {
    const char* what;
    std::optional<int> exit_code;
    const char* last_lines;
  } cases[] = {
      {"shut down", 0, "wait 700\nexpect exit 0\n"},
      {"the window closed", std::nullopt, "wait 700\n"},
      {"a run-time error", 2, "wait 700\nexpect exit 2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MouseReset();
    const Script script =
        RecordAndParse({{Step::kMove, 300, 9, 9}, {Step::kPoll, 300}}, c.exit_code, 1000);
    EXPECT_TRUE(text.ends_with(std::string("move 9 9\n") + c.last_lines)) << text;
    EXPECT_EQ(script.expected_exit, c.exit_code);
  }
}

TEST_F(Recorder, TheHeadHoldsTheStartsClockAndTheConfigFound) {
  std::ofstream("CONFIG.CFG", std::ios::binary) << "14\r\n";
  host.clock = {2027, 3, 9, 2, 23, 59, 58, 37};
  const Script script = RecordAndParse({{Step::kMove, 10, 1, 1}, {Step::kPoll, 10}}, 0, 20);
  EXPECT_TRUE(
      text.starts_with("# R.O.V. OS session recorded 2027-03-09 23:59:58; replay it with\n"
                       "#   rovos-replay --scratch session.txt\n"
                       "time 23:59:58\ndate 2027-03-09\nconfig \"14\\r\\n\"\n"))
      << text;
  ASSERT_TRUE(script.config && *script.config);
  EXPECT_EQ(**script.config, "14\r\n");
  // The replay's clock starts at the whole second: its input comes the
  // start's fraction later, at the same time of day.
  EXPECT_EQ(Events(script), "380 move 1 1\n");

  fs::remove("CONFIG.CFG");
  const Script without = RecordAndParse({}, 2, 0);
  ASSERT_TRUE(without.config);
  EXPECT_FALSE(*without.config);
}

// A recording never destroys: not the settings, not a file that is there,
// not what a link names; and it never waits on a pipe.
TEST_F(Recorder, NeverReplacesTheSettingsAnExistingFileOrALinkAndNeverWaits) {
  std::ofstream("Config.Cfg", std::ios::binary) << "5\r\n";
  std::ofstream("mine.txt", std::ios::binary) << "my notes";
  fs::create_symlink("mine.txt", "link.txt");
  fs::create_hard_link("Config.Cfg", "same.txt");
  ASSERT_EQ(mkfifo("pipe.txt", 0600), 0);
  fs::create_directory("folder.txt");
  const std::string settings =
      "config.cfg holds the shell's settings; a recording never replaces it";
  const std::string control =
      "a name with a control character (a line end, a tab, an escape) is not taken";
  const struct {
    const char* path;
    std::string problem;
  } refused_by_name[] = {
      {"config.cfg", settings},   {"CONFIG.CFG", settings},   {"sub/Config.cfg", settings},
      {"same.txt", settings},     {"a\nwait 1.txt", control}, {"a\x1b[2J.txt", control},
      {"tab\there.txt", control},
  };
  for (const auto& c : refused_by_name)
    EXPECT_EQ(RecordingPathProblem(c.path), c.problem) << c.path;
  EXPECT_EQ(RecordingPathProblem("session.txt"), "");
  EXPECT_EQ(RecordingPathProblem("/dev/full"), "");

  const struct {
    const char* path;
    bool replace;
    int error;
  } refused_by_open[] = {
      {"mine.txt", false, EEXIST}, {"link.txt", false, ELOOP},   {"link.txt", true, ELOOP},
      {"pipe.txt", true, ENXIO},   {"folder.txt", true, EISDIR},
  };
  for (const auto& c : refused_by_open) {
    errno = 0;
    EXPECT_FALSE(StartRecording(c.path, c.replace)) << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
    EXPECT_FALSE(Recording());
  }
  EXPECT_EQ(ReadFile("mine.txt"), "my notes");
  EXPECT_EQ(ReadFile("Config.Cfg"), "5\r\n");

  // With replace, an existing file is written over, and a device is used as it is.
  ASSERT_TRUE(StartRecording("mine.txt", true));
  FinishRecording(0);
  EXPECT_TRUE(ReadFile("mine.txt").starts_with("# R.O.V. OS session recorded"));
  ASSERT_TRUE(StartRecording("/dev/null", false));
  FinishRecording(0);
}

// config.cfg as a pipe, a folder or an endless device: the head tells so or
// keeps its bound, and the recording starts at once.
TEST_F(Recorder, AConfigThatIsNoFileIsToldAndAnEndlessOneIsCut) {
  ASSERT_EQ(mkfifo("config.cfg", 0600), 0);
  RecordAndParse({}, 0, 0);
  EXPECT_NE(
      text.find("# config.cfg cannot be read: it is a pipe, a socket or a device, not a file\n"
                "config none\n"),
      std::string::npos)
      << text;
  fs::remove("config.cfg");
  fs::create_symlink("/dev/zero", "config.cfg");
  const Script zeros = RecordAndParse({}, 0, 0);
  ASSERT_TRUE(zeros.config && *zeros.config);
  EXPECT_EQ(**zeros.config, std::string(1024, '\0'));
}

// As long a path as the system takes: the head holds it whole, on its own
// line, and nothing is read beyond a buffer (the sanitizers' build looks).
TEST_F(Recorder, APathAsLongAsTheSystemTakesIsWrittenWhole) {
  std::string path;
  while (path.size() < 3900) {
    path += std::string(200, 'd') + "/";
    fs::create_directory(path);
  }
  path += std::string(4088 - path.size() - 4, 'f') + ".txt";
  ASSERT_EQ(path.size(), 4088u);
  host.now_micros = 5'000'000;
  ASSERT_TRUE(StartRecording(path.c_str(), false)) << std::strerror(errno);
  FinishRecording(0);
  const std::string head = ReadFile(path);
  EXPECT_NE(head.find("\n#   rovos-replay --scratch " + path + "\ntime "), std::string::npos);
  Script script;
  ScriptError error;
  EXPECT_TRUE(ParseScript(head, script, error)) << error.line << ": " << error.expected;
}

// Whichever way the program ends, the recording is finished: its last wait
// written, and the exit expected when the shell itself ended.
TEST(RecordedSession, EveryEndOfTheProgramFinishesTheRecording) {
  const std::string desktop_menu = "wait 100\n" + ClickAt(50, 50, "right") + "wait 300\n";
  // A new colour chosen in the colour dialog, then its OK, which writes config.cfg.
  const std::string colours = desktop_menu + ClickAt(60, 60) + "wait 100\n" + ClickAt(250, 170);
  const std::string ok = ClickAt(270, 330) + "wait 100\n";
  const struct {
    const char* what;
    std::string script;
    std::optional<std::string> config;
    std::optional<int> exit_code;
    const char* last_line;  // or how it begins
  } cases[] = {
      {"the shut-down", "wait 100\nclick 20 470\nwait 500\nclick 20 445\nwait 100\n", "3\r\n", 0,
       "expect exit 0"},
      {"a run-time error at start-up", "wait 100\n", "12abc\r\n", 106, "expect exit 106"},
      {"a run-time error in the session", colours + "probe fault\n" + ok, "3\r\n", 101,
       "expect exit 101"},
      // As the window closed or a signal came: the program is stopped from outside.
      {"stopped from outside", desktop_menu + "wait 700\n", "3\r\n", std::nullopt, "wait "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShellSetup setup{.script = c.script, .config = c.config, .record = "session.txt"};
    setup.probes["fault"] = [] {
      InjectFileFault(FileStep::kWrite, ENOSPC);
      return std::string();
    };
    const ShellRun run = RunShell(setup);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.script_ended, !c.exit_code);
    const std::optional<std::string> recorded = run.File("session.txt");
    ASSERT_TRUE(recorded);
    std::string lines = *recorded;
    ASSERT_TRUE(lines.ends_with('\n')) << lines;
    lines.pop_back();
    EXPECT_TRUE(lines.substr(lines.rfind('\n') + 1).starts_with(c.last_line)) << *recorded;
    EXPECT_EQ(lines.find("expect exit") != std::string::npos, c.exit_code.has_value());
  }
}

// A window's sleeps last longer than asked and its frames come a refresh
// apart; the replay's host is exact. A session recorded on the one must
// give the same pictures on the other where timing decides what is shown.
TEST(RecordedSession, ReplaysToTheSamePicturesOnAnExactHost) {
  const std::string open_menu = "move 22 470\nwait 400\nclick 22 470\nwait 600\n";
  const std::string to_programs =
      "move 60 445\nwait 300\nmove 60 425\nwait 300\nmove 60 405\nwait 300\nmove 60 385\n";
  const std::string shut_down = "click 22 470\nwait 600\nclick 60 445\nwait 2000\n";
  const struct {
    const char* what;
    std::string script;
  } cases[] = {
      {"a rest on Programy opens the submenu, counted in polls",
       open_menu + to_programs + "wait 1800\nexpect pixel 128 329 15\nshot programs\n" + shut_down},
      {"a pointer that leaves Programy during the count",
       open_menu + to_programs +
           "wait 500\nmove 60 365\nwait 1500\nexpect pixel 128 329 15\nshot left\n"},
      {"a pointer that leaves Programy during the wipe",
       open_menu + to_programs +
           "wait 1020\nmove 60 365\nwait 1500\nexpect pixel 128 329 15\nshot left\n"},
      {"a press that falls inside the start menu's wipe",
       "move 22 470\nwait 400\nclick 22 470\nwait 20\nmove 60 355\ndown left\nwait 300\nup "
       "left\nwait 1500\nexpect pixel 500 145 4\nshot about\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShellSetup window;
    window.script = c.script;
    window.record = "session.txt";
    window.oversleep_micros = 400;
    window.frame_interval_micros = 16'667;
    const ShellRun session = RunShell(window);
    ASSERT_EQ(session.failures, std::vector<std::string>{});
    ASSERT_FALSE(session.shots.empty());
    const std::optional<std::string> recorded = session.File("session.txt");
    ASSERT_TRUE(recorded);

    ShellSetup exact;
    exact.script = *recorded;
    const ShellRun replay = RunShell(exact);
    ASSERT_EQ(replay.failures, std::vector<std::string>{}) << *recorded;
    EXPECT_EQ(replay.exit_code, session.exit_code);
    ASSERT_EQ(replay.shots.size(), session.shots.size()) << *recorded;
    for (const auto& [name, picture] : session.shots) {
      ASSERT_TRUE(replay.shots.count(name)) << name;
      const std::string difference = FirstDifference(
          {kScreenWidth, kScreenHeight, picture}, {kScreenWidth, kScreenHeight, replay.Shot(name)});
      const std::string actual = ROVOS_ACTUAL_DIR "/recorded-" + name + "-actual.png";
      if (!difference.empty()) {
        fs::create_directories(ROVOS_ACTUAL_DIR);
        WriteIndexedPng(actual, replay.Shot(name).data(), kScreenWidth, kScreenHeight);
      }
      EXPECT_EQ(difference, "") << name << ": the replay's picture is " << actual;
    }
  }
}

}  // namespace
