/*
 * Runs the whole shell in a child process for each case and checks what a user would meet at
 * start-up: exit code, console text and the colours of chosen pixels. RunShell takes the folder's
 * contents and an input script; a shot in the script becomes an entry in the run's maps, and a
 * probe brings back variables read inside the child. Scripts that finish with kShutDown, and
 * start-ups that fail, give an exit code; the other scripts simply run out, which sets
 * script_ended instead.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/shell_state.h"
#include "dialogs/resolution_dialog.h"
#include "platform/mouse.h"
#include "shell_harness.h"
#include "startmenu/start_menu.h"
#include "startmenu/tracking.h"

namespace {

// Carries no line end, so the expected console text is this and the closing line joined directly,
// on one line.
constexpr char kStartMessage[] = "Spusta sa system R.O.V. OS BETA1, cakajte prosim...";
constexpr char kClosingLine[] = "Normalne ukoncenie R.O.V. OS BETA1...\n";
// The start button, then "Vypnut R.O.V. OS".
constexpr char kShutDown[] = "wait 100\nclick 20 470\nwait 500\nclick 20 445\nwait 100\n";

TEST(StartUp, DesktopColourComesFromConfigCfg) {
  // The number ends at a blank or at the line's end, and its low four bits choose the colour: 100
  // is 96 + 4 and shows 4, -1 has all four bits set and shows 15, $E is 14. An empty file gives 0
  // rather than an error.
  const struct {
    const char* what;
    std::string config;
    int shown;
  } cases[] = {
      {"1 and a line end: blue", "1\r\n", 1},
      {"15: white", "15\r\n", 15},
      {"7 without a line end", "7", 7},
      {"12, a blank and more text; a second line", "12 blau\r\n4\r\n", 12},
      {"empty: black, no message", "", 0},
      {"hexadecimal", "$E\r\n", 14},
      {"a number beyond 15 shows its low four bits", "100\r\n", 4},
      {"minus one", "-1\r\n", 15},
  };
  for (const auto& c : cases) {
    // kShutDown follows the shot, because a script that merely runs out leaves no exit code and no
    // closing line to check.
    const ShellRun run = RunShell(
        {.script = std::string("wait 100\nshot desktop\n") + kShutDown, .config = c.config});
    ASSERT_EQ(run.exit_code, 0) << c.what << "\n" << run.console;
    EXPECT_TRUE(run.failures.empty()) << c.what;
    EXPECT_EQ(PixelAt(run.Screen("desktop"), 100, 100), c.shown) << c.what;
    EXPECT_EQ(PixelAt(run.Screen("desktop"), 639, 459), c.shown) << c.what << ": last desktop row";
    EXPECT_EQ(run.console, std::string(kStartMessage) + kClosingLine) << c.what;
  }
}

TEST(StartUp, BadOrMissingConfigurationStopsBeforeGraphics) {
  // Unlike the accepted "12 blau", where a blank ends the number, "12abc" and a bare word are
  // refused with 106; an absent file gives 2.
  const struct {
    const char* what;
    std::optional<std::string> config;
    int code;
    std::string message;
  } cases[] = {
      {"no config.cfg", std::nullopt, 2, "Runtime error 002 at 0010:0002.\n"},
      {"12 directly followed by letters", "12abc\r\n", 106, "Runtime error 106 at 0012:0000.\n"},
      {"a word", "  blue\r\n", 106, "Runtime error 106 at 0012:0002.\n"},
  };
  for (const auto& c : cases) {
    const ShellRun run = RunShell({.script = "shot never\n", .config = c.config});
    EXPECT_EQ(run.exit_code, c.code) << c.what;
    EXPECT_EQ(run.console, kStartMessage + c.message) << c.what;
    EXPECT_TRUE(run.shots.empty()) << c.what << ": graphics was entered";
  }
}

// Neither waits nor spins: the test runner's time limit fails a start-up that would.
TEST(StartUp, APipeAsConfigCfgIsRefusedAtOnceAndAnEndlessDeviceReadsAsEmpty) {
  // config is nullopt so that the harness writes no config.cfg: prepare runs after the harness's
  // own files are in place, and mkfifo fails on a name already taken. The ASSERT inside leaves
  // only the lambda, not the test.
  const ShellRun pipe = RunShell(
      {.script = "shot never\n", .config = std::nullopt, .prepare = [](const std::string& folder) {
         ASSERT_EQ(mkfifo((folder + "/config.cfg").c_str(), 0644), 0);
       }});
  EXPECT_EQ(pipe.exit_code, 5);
  EXPECT_EQ(pipe.console, kStartMessage + std::string("Runtime error 005 at 0010:0006.\n"));
  EXPECT_TRUE(pipe.shots.empty()) << "graphics was entered";

  // /dev/zero never reports an end, so a reader that waited for one would not return; a finished
  // run with colour 0 shows that the reading stops.
  const ShellRun zeros =
      RunShell({.script = std::string("wait 100\nshot desktop\n") + kShutDown,
                .config = std::nullopt,
                .prepare = [](const std::string& folder) {
                  std::filesystem::create_symlink("/dev/zero", folder + "/config.cfg");
                }});
  ASSERT_EQ(zeros.exit_code, 0) << zeros.console;
  EXPECT_EQ(PixelAt(zeros.Screen("desktop"), 100, 100), 0) << "black, as from an empty file";
  EXPECT_EQ(zeros.console, std::string(kStartMessage) + kClosingLine);
}

// The font is read from a regular file only; a pipe is a damaged font.
TEST(StartUp, APipeAsTheSmallFontGivesThe8x8Font) {
  const std::string script = std::string("wait 100\nclick 20 470\nwait 500\nshot menu\n");
  // Both runs keep the harness from copying LITT.CHR: the first shows the menu with no font file
  // at all, the picture that the second must match.
  const ShellRun without = RunShell({.script = script, .small_font = false});
  const ShellRun pipe =
      RunShell({.script = script, .small_font = false, .prepare = [](const std::string& folder) {
                  ASSERT_EQ(mkfifo((folder + "/LITT.CHR").c_str(), 0644), 0);
                }});
  ASSERT_TRUE(pipe.shots.count("menu")) << pipe.console;
  EXPECT_TRUE(pipe.Screen("menu") == without.Screen("menu")) << "not the picture without a font";
}

TEST(StartUp, ConfigCfgFromADosDiskIsFoundInUpperCase) {
  const ShellRun run = RunShell({.script = std::string("wait 100\nshot desktop\n") + kShutDown,
                                 .config = "2\r\n",
                                 .config_name = "CONFIG.CFG"});
  ASSERT_EQ(run.exit_code, 0) << run.console;
  EXPECT_EQ(PixelAt(run.Screen("desktop"), 100, 100), 2);
}

TEST(StartUp, WithoutADisplayTheFirstDrawingEndsWithTheGraphicsError) {
  const ShellRun run = RunShell({.script = "shot never\n", .display = false});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.console,
            std::string(kStartMessage) + "BGI Error: Graphics not initialized (use InitGraph)\n");
}

// Where the pointer and the screen's centre are, what is open and what the
// resolution dialog would mark, read inside the shell.
struct StartState {
  int mouse_x, mouse_y;
  bool menu_open, programs_open, quit;
  int item, resolution;
  int centre_x, centre_y;
  bool operator==(const StartState&) const = default;
};
std::ostream& operator<<(std::ostream& out, const StartState& s) {
  return out << "{mouse " << s.mouse_x << "," << s.mouse_y << ", menu_open " << s.menu_open
             << ", programs_open " << s.programs_open << ", quit " << s.quit << ", item " << s.item
             << ", resolution " << s.resolution << ", centre " << s.centre_x << "," << s.centre_y
             << "}";
}

TEST(StartUp, ThePointerStartsCentredInShapeZeroAndEveryMenuIsClosed) {
  ShellSetup setup{.script = "wait 100\nprobe state\nshot start\n"};
  // The lambda runs in the child, where the shell has set these variables; the test process's own
  // copies are not touched by the run. The plus turns it into a plain function pointer.
  AddProbe(
      setup, "state", +[] {
        return StartState{MouseX,        MouseY,          MenuOpen,           ProgramsOpen,
                          QuitRequested, HighlightedItem, SelectedResolution, CenterX,
                          CenterY};
      });
  const ShellRun run = RunShell(setup);
  EXPECT_TRUE(run.script_ended);
  const StartState centred = {.mouse_x = 319,
                              .mouse_y = 239,
                              .menu_open = false,
                              .programs_open = false,
                              .quit = false,
                              .item = 0,
                              .resolution = 1,
                              .centre_x = 319,
                              .centre_y = 239};
  // One element in the vector also demands that the probe was answered exactly once.
  EXPECT_EQ(run.Probed<StartState>("state"), std::vector{centred});
  const Picture& shot = run.Shot("start");
  // The arrow is drawn around the hot spot (319, 239): its tip lies one left and two above, its
  // right edge six right and five below. Shot includes the pointer and Screen does not, so there
  // the same point still shows desktop colour 3.
  EXPECT_EQ(PixelAt(shot, 318, 237), 15) << "the arrow's tip";
  EXPECT_EQ(PixelAt(shot, 319, 239), 0) << "the hot spot";
  EXPECT_EQ(PixelAt(shot, 325, 244), 15) << "the arrow's right edge";
  EXPECT_EQ(PixelAt(run.Screen("start"), 319, 239), 3) << "only the picture holds the pointer";
}

TEST(StartUp, ShutDownReturnsToTextWithTheClosingLine) {
  const ShellRun run = RunShell({.script = kShutDown});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.console, std::string(kStartMessage) + kClosingLine);
  EXPECT_EQ(run.File("config.cfg"), "3\r\n") << "shut-down writes no configuration";
}

TEST(StartUp, TheTaskbarAndRaisedStartButtonAreDrawn) {
  const ShellRun run = RunShell({.script = "wait 100\nshot desktop\n"});
  const Picture& screen = run.Screen("desktop");
  // The raised button is light at its top left and black at its bottom right, the sunken tray dark
  // at its top left and light at its bottom right; both top-right corners take the top edge's
  // colour.
  const struct {
    int x, y, color;
    const char* what;
  } cases[] = {
      {300, 460, 15, "taskbar top edge"},      {300, 470, 7, "taskbar body"},
      {0, 479, 7, "bottom-left corner"},       {50, 470, 8, "separator, dark"},
      {51, 470, 15, "separator, light"},       {589, 463, 8, "tray top-left"},
      {636, 463, 8, "tray top-right"},         {589, 477, 8, "tray bottom-left"},
      {636, 477, 15, "tray bottom-right"},     {4, 463, 15, "start button top-left"},
      {46, 463, 15, "start button top-right"}, {46, 477, 0, "start button bottom-right"},
      {6, 465, 9, "logo, light blue"},         {32, 472, 0, "logo, black tip"},
  };
  for (const auto& c : cases) EXPECT_EQ(PixelAt(screen, c.x, c.y), c.color) << c.what;
}

}  // namespace
