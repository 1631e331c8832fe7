/*
 * Drives the desktop's colour dialog by running the shell on a scripted mouse, then judges it by
 * screenshots, by state read through probes and by the files left in its folder. The scripts that
 * need the dialog begin with kOpen and append clicks. SwatchOf and MarkOf turn a colour number
 * into the screen rectangles to inspect, and Marks condenses a screenshot into a string that can
 * be compared with MarkedOnly. ReadState is registered as a probe, so it sees the shell's globals
 * at the moment the script reaches "probe state".
 */
#include "dialogs/color_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/shell_state.h"
#include "dialogs/dialog_buttons.h"
#include "platform/files/file_faults.h"
#include "reference_check.h"
#include "shell_harness.h"

namespace {

// Tests that pass no .config of their own start from this colour, so it is both the opening mark
// and the pixel value expected until OK repaints.
constexpr int kDesktop = 3;  // the colour of the default config.cfg

// The desktop menu at (50, 50), then "Farba plochy".
const std::string kOpen = "time 10:30\nwait 100\n" + ClickAt(50, 50, "right") + "wait 300\n" +
                          ClickAt(60, 60) + "wait 100\n";

// 640x480: the centre is (319, 239). Colour c's swatch and mark, by column and row.
Rect SwatchOf(int c) {
  // Colours 0 to 7 fill the left column and 8 to 15 the right, 20 rows apart. Colour 12 is row 4
  // on the right: x 339, y 149 + 80 = 229, so (339, 229) to (369, 242). Both corners belong to the
  // rectangle, which makes it 31 by 14 pixels.
  const int x = c < 8 ? 219 : 339, y = 149 + 20 * (c % 8);
  return RectOf(x, y, x + 30, y + 13);
}
Rect MarkOf(int c) {
  // A mark is 18 rows high on a pitch of 20, which leaves two rows between neighbours that belong
  // to neither: black's ends at row 164 and blue's begins at 167.
  const int y = 147 + 20 * (c % 8);
  return c < 8 ? RectOf(214, y, 319, y + 17) : RectOf(334, y, 439, y + 17);
}
constexpr Rect kDialog = kColourBoxArea;
const std::string kOk = ClickAt(270, 330), kCancel = ClickAt(340, 330);

// Which marks are drawn, as a string of sixteen: 'x' marked, '.' grey.
std::string Marks(const Picture& p) {
  std::string marks;
  for (int c = 0; c < 16; ++c) {
    const Rect m = MarkOf(c);
    const int corners[4] = {PixelAt(p, m.x1, m.y1), PixelAt(p, m.x2, m.y1), PixelAt(p, m.x1, m.y2),
                            PixelAt(p, m.x2, m.y2)};
    // All four corners have to agree. A mark drawn or erased in part gives '?', which MarkedOnly
    // never produces, so the comparison fails instead of passing for one of the two states.
    const bool black = std::all_of(corners, corners + 4, [](int v) { return v == 0; });
    const bool grey = std::all_of(corners, corners + 4, [](int v) { return v == 7; });
    marks += black ? 'x' : grey ? '.' : '?';
  }
  return marks;
}
std::string MarkedOnly(int c) {
  std::string marks(16, '.');
  // A negative colour leaves the string without an 'x', for a desktop colour that has no swatch.
  if (c >= 0) marks[c] = 'x';
  return marks;
}

// The desktop's colour and which button closed the dialog, read inside the shell.
struct ColourState {
  int desktop_color;
  bool ok, cancel;
  bool operator==(const ColourState&) const = default;
};
// Lets a failed comparison print the three values by name.
std::ostream& operator<<(std::ostream& out, const ColourState& s) {
  return out << "{desktop_color " << s.desktop_color << ", ok " << s.ok << ", cancel " << s.cancel
             << "}";
}
ColourState ReadState() {
  // The order must follow the fields of ColourState: ok and cancel are both bool, so swapping them
  // would still compile.
  return {DesktopColor, OkPressed, CancelPressed};
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so the names are sorted before they are compared.
  // Capitals come first: "LITT.CHR" precedes "config.cfg".
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ColorDialog, ShowsTheSixteenSwatchesAndMarksTheCurrentColour) {
  // The pointer where the README's picture has it.
  const ShellRun run = RunShell({.script = kOpen + "move 420 400\nwait 50\nshot open\n"});
  ASSERT_TRUE(run.failures.empty());
  const Picture& open = run.Screen("open");
  for (int c = 0; c < 16; ++c) {
    const Rect s = SwatchOf(c);
    // Leaving out the one-pixel outline of a 31 by 14 swatch leaves 29 by 12 pixels of its own
    // colour.
    EXPECT_EQ(CountColour(open, RectOf(s.x1 + 1, s.y1 + 1, s.x2 - 1, s.y2 - 1), c), 29 * 12) << c;
    // The black outline is two rows of 31 and two sides of 12, 86 pixels. Black's swatch has the
    // same colour inside, so there the whole rectangle counts.
    EXPECT_EQ(CountColour(open, s, 0), c == 0 ? PixelCount(s) : 2 * 31 + 2 * 12)
        << c << ": outline";
  }
  EXPECT_EQ(Marks(open), MarkedOnly(kDesktop));
  // A raised edge: white at the top left, black at the bottom right.
  EXPECT_EQ(PixelAt(open, kDialog.x1, kDialog.y1), 15);
  EXPECT_EQ(PixelAt(open, kDialog.x2, kDialog.y2), 0);
  EXPECT_EQ(CountColour(open, {219, 309, 409, 309}, 0), 191) << "separator, black";
  EXPECT_EQ(CountColour(open, {219, 310, 409, 310}, 15), 191) << "separator, white";
  EXPECT_EQ(PixelAt(open, 50, 463), 0) << "the task button";
  // The swatches' names, the title, OK and "Zrusit", the task button's title.
  EXPECT_TRUE(MatchesReference(run.Shot("open"), "docs/pictures/colour-dialog.png"));
}

// One press after another; each line says what DesktopColor is afterwards.
TEST(ColorDialog, EachSwatchAnswersInItsMarkRectangleOnly) {
  // The rows depend on their order. A press that misses expects the colour of the row before it,
  // so moving or inserting a row can change what its neighbours should expect.
  const struct {
    const char* what;
    int x, y;
    int colour;
  } presses[] = {
      {"black's mark, top-left corner", 214, 147, 0},
      {"the first gap row under it", 250, 165, 0},
      {"the second gap row", 250, 166, 0},
      {"blue's mark, top row", 250, 167, 1},
      {"just right of the left column", 320, 150, 1},
      {"just left of the right column", 333, 150, 1},
      {"dark grey's mark, left edge", 334, 150, 8},
      {"white's mark, bottom-right corner", 439, 304, 15},
      {"one right of it", 440, 304, 15},
      {"one below it", 439, 305, 15},
      {"the empty face above the swatches", 300, 140, 15},
      {"outside the dialog", 100, 100, 15},
      {"the margin left of black's swatch", 215, 155, 0},
      {"light red's name", 400, 232, 12},
      {"the marked swatch again", 345, 230, 12},
  };
  ShellSetup setup{.script = kOpen};
  // One probe follows each click, which is why states[i] can be matched with presses[i].
  for (const auto& p : presses) setup.script += ClickAt(p.x, p.y) + "probe state\n";
  setup.script += "shot after\n";
  AddProbe(setup, "state", ReadState);
  const ShellRun run = RunShell(setup);
  ASSERT_TRUE(run.failures.empty());
  const auto states = run.Probed<ColourState>("state");
  ASSERT_EQ(states.size(), std::size(presses));
  for (std::size_t i = 0; i < states.size(); ++i)
    EXPECT_EQ(states[i], (ColourState{presses[i].colour, false, false})) << presses[i].what;
  EXPECT_EQ(Marks(run.Screen("after")), MarkedOnly(12)) << "the mark moved with every choice";
  // DesktopColor is already 12 here, yet the screen still shows 3: a press changes the variable at
  // once, while the repaint comes with OK.
  EXPECT_EQ(PixelAt(run.Screen("after"), 10, 10), kDesktop) << "the desktop waits for OK";
}

TEST(ColorDialog, OkWithANewColourRepaintsTheDesktopAndTheNextStartUsesIt) {
  // The file must be rewritten under the name it was found by; a second file in the other case
  // would show up in the folder listing.
  for (const char* name : {"config.cfg", "CONFIG.CFG"}) {
    const ShellRun run =
        RunShell({.script = kOpen + ClickAt(250, 170) + "shot chosen\n" + At(270, 330) +
                            "down left\nwait 20\nshot pressed\nup left\nwait 100\nshot after\n",
                  .config_name = name});
    ASSERT_TRUE(run.failures.empty()) << name;
    EXPECT_EQ(PixelAt(run.Screen("chosen"), 10, 10), kDesktop) << name << ": not yet";
    // The button is held down in this shot, so its edge is the reverse of a raised one: black at
    // the top left, white at the bottom right.
    EXPECT_EQ(PixelAt(run.Screen("pressed"), 259, 324), 0) << name << ": OK pressed";
    EXPECT_EQ(PixelAt(run.Screen("pressed"), 304, 341), 15) << name;
    const Picture& after = run.Screen("after");
    EXPECT_EQ(CountColour(after, {0, 0, 639, 459}, 1), 640 * 460) << name << ": all blue";
    EXPECT_EQ(CountColour(after, {0, 460, 639, 460}, 15), 640) << name << ": taskbar untouched";
    EXPECT_EQ(CountColour(after, {50, 463, 150, 477}, 7), 101 * 15) << name << ": no task button";
    EXPECT_EQ(run.File(name), "1\r\n") << name;
    std::vector<std::string> expected = {"LITT.CHR", name};
    // "CONFIG.CFG" sorts before "LITT.CHR" and "config.cfg" after it, so the expected list needs
    // sorting for each name.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(run.folder), expected) << name << ": no other file";

    // Feeds the file just written into a fresh run, which proves that start-up can read what OK
    // stores.
    const ShellRun next = RunShell(
        {.script = "wait 100\nshot desktop\n", .config = run.File(name), .config_name = name});
    EXPECT_EQ(PixelAt(next.Screen("desktop"), 100, 100), 1) << name << ": the next start";
  }
}

TEST(ColorDialog, WithoutANewColourNothingIsWrittenAndZrusitBringsTheOldOneBack) {
  const struct {
    const char* what;
    std::string clicks;
    ColourState state;
  } cases[] = {
      {"OK straight away", kOk, {3, true, false}},
      {"another colour, the opening one again, OK",
       ClickAt(250, 170) + ClickAt(250, 210) + kOk,
       {3, true, false}},
      {"several colours, then Zrusit",
       ClickAt(250, 170) + ClickAt(400, 232) + kCancel,
       {3, false, true}},
  };
  for (const auto& c : cases) {
    // The words after the 3 reveal a write: storing a colour leaves just the number and a line
    // end, as in "1\r\n", so the text survives only if the file was left alone.
    ShellSetup setup{.script = kOpen + c.clicks + "wait 100\nshot after\nprobe state\n",
                     .config = "3 as written by hand\r\n"};
    AddProbe(setup, "state", ReadState);
    const ShellRun run = RunShell(setup);
    ASSERT_TRUE(run.failures.empty()) << c.what;
    EXPECT_EQ(run.Probed<ColourState>("state"), std::vector{c.state}) << c.what;
    EXPECT_EQ(CountColour(run.Screen("after"), kDialog, kDesktop), PixelCount(kDialog)) << c.what;
    EXPECT_EQ(run.File("config.cfg"), "3 as written by hand\r\n") << c.what;
  }
}

TEST(ColorDialog, AColourBeyondFifteenHasNoMarkAndStaysUnlessASwatchIsChosen) {
  // With 20 in the file no swatch is marked, not even colour 4, although 4 is what the screen
  // shows (20 & 15 = 4). The variable keeps the full 20 until a swatch replaces it.
  const struct {
    const char* what;
    std::string swatches, button;
    std::string marks;  // just before the button
    ColourState state;
    int dialog_area;  // 20 draws with its low four bits
    const char* file;
  } cases[] = {
      {"Zrusit", "", kCancel, MarkedOnly(-1), {20, false, true}, 4, "20\r\n"},
      {"OK without a swatch", "", kOk, MarkedOnly(-1), {20, true, false}, 4, "20\r\n"},
      {"a swatch, then OK", ClickAt(250, 190), kOk, MarkedOnly(2), {2, true, false}, 2, "2\r\n"},
  };
  for (const auto& c : cases) {
    ShellSetup setup{.script = kOpen + c.swatches + "shot before\n" + c.button +
                               "wait 100\nshot after\nprobe state\n",
                     .config = "20\r\n"};
    AddProbe(setup, "state", ReadState);
    const ShellRun run = RunShell(setup);
    ASSERT_TRUE(run.failures.empty()) << c.what;
    EXPECT_EQ(Marks(run.Screen("before")), c.marks) << c.what;
    EXPECT_EQ(run.Probed<ColourState>("state"), std::vector{c.state}) << c.what;
    EXPECT_EQ(PixelAt(run.Screen("after"), 300, 200), c.dialog_area) << c.what;
    EXPECT_EQ(run.File("config.cfg"), c.file) << c.what;
  }
}

// The whole program ends with the host's code; config.cfg is as it was and
// no temporary file lies beside it.
TEST(ColorDialog, AFailedWriteEndsTheProgramAndLeavesTheOldFileWhole) {
  const struct {
    const char* what;
    FileStep step;
    int system_errno;
    int code;
    const char* message;
  } cases[] = {
      {"a read-only disk", FileStep::kOpen, EROFS, 5, "Runtime error 005 at 0011:001E.\n"},
      {"a full disk", FileStep::kWrite, ENOSPC, 101, "Runtime error 101 at 0016:001C.\n"},
      {"the flush to the disk fails (a write fault)", FileStep::kSync, EIO, 29,
       "Runtime error 029 at 0016:0005.\n"},
      {"the rename finds the old file busy", FileStep::kRename, EBUSY, 5,
       "Runtime error 005 at 0016:0010.\n"},
  };
  for (const auto& c : cases) {
    // Blue is chosen first because OK with an unchanged colour writes nothing and would never
    // reach the fault. The probe comes after that click and just before OK, so start-up reads
    // config.cfg undisturbed.
    ShellSetup setup{.script = kOpen + ClickAt(250, 170) + "probe fault\n" + kOk + "wait 100\n"};
    // Called for its effect inside the shell; capturing c by reference is sound because RunShell
    // returns within the same pass of the loop.
    setup.probes["fault"] = [&c] {
      InjectFileFault(c.step, c.system_errno);
      return std::string();
    };
    const ShellRun run = RunShell(setup);
    EXPECT_EQ(run.exit_code, c.code) << c.what;
    // The start message has no line end, so the runtime error follows it on the same line.
    EXPECT_EQ(run.console,
              "Spusta sa system R.O.V. OS BETA1, cakajte prosim..." + std::string(c.message))
        << c.what;
    EXPECT_EQ(run.File("config.cfg"), "3\r\n") << c.what;
    EXPECT_EQ(FilesIn(run.folder), (std::vector<std::string>{"LITT.CHR", "config.cfg"})) << c.what;
  }
}

}  // namespace
