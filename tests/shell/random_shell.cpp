/*
 * Drives the whole shell with random mouse input in virtual time and checks its screen and state
 * as it goes. RunRandomInput forks one child per shell run; the child installs a Host and a call
 * hook, both of which hand on to one Driver, and then enters ShellMain. The Driver queues gestures
 * suited to what is open, feeds them to the mouse device when their time comes, and compares the
 * framebuffer at each pass of the main loop. Counts, digest and failure text return through shared
 * memory, so a shut-down is followed by a fresh child until the call budget is spent or a run
 * fails.
 */
#include "random_shell.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <stdexcept>

#include "desktop/clock.h"
#include "desktop/shell_call.h"
#include "desktop/shell_state.h"
#include "dialogs/about_dialog.h"
#include "dialogs/clock_menu.h"
#include "dialogs/color_dialog.h"
#include "dialogs/context_menu.h"
#include "dialogs/desktop_menu.h"
#include "dialogs/dialog_buttons.h"
#include "dialogs/resolution_dialog.h"
#include "picture_files/png_writer.h"
#include "platform/graph.h"
#include "platform/graphics/display.h"
#include "platform/graphics/framebuffer.h"
#include "platform/mouse.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "platform/mouse_driver/pointer_overlay.h"
#include "platform/seam/host.h"
#include "screen_areas.h"
#include "shell/startup.h"
#include "startmenu/start_menu.h"
#include "startmenu/tracking.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = kScreenWidth, kH = kScreenHeight;
constexpr int kTaskbarTop = kH - 20;  // its white line
// What one look at the device costs in virtual time.
constexpr uint64_t kPollMicros = 20;
// A shell run that polls but never ends is stopped after this long.
constexpr unsigned kChildSeconds = 1800;
// Exit compares the console byte for byte with this text followed directly by kClosingLine, so
// nothing else may be written there during a run that shuts down.
constexpr char kStartMessage[] = "Spusta sa system R.O.V. OS BETA1, cakajte prosim...";
constexpr char kClosingLine[] = "Normalne ukoncenie R.O.V. OS BETA1...\n";

// Taken from the menu tables, so that a new entry there widens Reach and the planning by itself.
constexpr int kClockItemCount = static_cast<int>(std::size(kClockMenuItems));
constexpr int kDesktopItemCount = static_cast<int>(std::size(kDesktopMenuItems));

// What was reached. The names are what the report shows.
enum Reach : int {
  kShells,
  kShutDowns,
  kPasses,
  kStartMenu,
  kHighlighted,  // + entry - 1, five of them
  // Each block starts where the one before it ends: kHighlighted is 4, so kChosen is 9 and
  // kProgramsShown 14. A block that grows must move its successor's offset too, or two counts
  // share a slot.
  kChosen = kHighlighted + 5,
  kProgramsShown = kChosen + 5,
  kStartTip,
  kDateTip,
  kClockJumps,
  kClockMenu,
  kClockItem,  // + item, one for each entry of the clock menu's table
  kDesktopMenu = kClockItem + kClockItemCount,
  kAbout,
  kColour,
  kColourOk,
  kColourCancel,
  kColourStored,
  kColourKept,  // + colour
  kResolution = kColourKept + 16,
  kResolutionOk,
  kResolutionCancel,
  kResolutionMarked,  // + entry - 1
  kReachCount = kResolutionMarked + 4,
};

// The index is the Reach value. RandomRunResult::Reached looks counts up by these texts, so
// rewording one makes it throw for callers that still ask for the old text.
std::vector<std::string> ReachNames() {
  std::vector<std::string> names(kReachCount);
  names[kShells] = "shell runs started";
  names[kShutDowns] = "shut down from the start menu";
  names[kPasses] = "passes of the main loop";
  names[kStartMenu] = "start menu opened";
  const char* entries[] = {"O firme R.O.V.", "Programy", "Nastavenia", "Napoveda",
                           "Vypnut R.O.V. OS"};
  for (int k = 0; k < 5; ++k) {
    names[kHighlighted + k] = std::string("start menu: ") + entries[k] + " highlighted";
    // Entry 2 (k == 1) keeps its slot so that kChosen + entry - 1 stays a plain sum;
    // RunRandomInput leaves that slot out of the result.
    names[kChosen + k] =
        std::string("start menu: ") + entries[k] + (k == 1 ? " (no choice; unused)" : " chosen");
  }
  names[kProgramsShown] = "Programs submenu shown";
  names[kStartTip] = "start tip shown";
  names[kDateTip] = "date tip shown";
  names[kClockJumps] = "clock moved on";
  names[kClockMenu] = "clock menu opened";
  for (int item = 0; item < kClockItemCount; ++item)
    names[kClockItem + item] =
        "clock menu: " + std::string(kClockMenuItems[item].label) + " chosen";
  names[kDesktopMenu] = "desktop menu opened";
  names[kAbout] = "About dialog";
  names[kColour] = "colour dialog (Farba plochy)";
  names[kColourOk] = "colour dialog: OK";
  names[kColourCancel] = "colour dialog: Zrusit";
  names[kColourStored] = "colour dialog: new colour stored in config.cfg";
  for (int c = 0; c < 16; ++c)
    names[kColourKept + c] = "colour dialog: OK with colour " + std::to_string(c);
  names[kResolution] = "resolution dialog (Rozlisenie)";
  names[kResolutionOk] = "resolution dialog: OK";
  names[kResolutionCancel] = "resolution dialog: Zrusit";
  for (int n = 0; n < 4; ++n)
    names[kResolutionMarked + n] =
        "resolution dialog: closed with entry " + std::to_string(n + 1) + " marked";
  return names;
}

// The parent sets kRunning before each fork. If it is still there once the child has ended, the
// child went without reporting and its wait status is used instead.
enum Outcome : int { kRunning, kShutDown, kBudgetSpent, kFailed };

constexpr int kTrail = 16;
constexpr int kTrailText = 48;

// Lives in memory shared with every shell run's process.
struct Shared {
  // These four run on over all shell runs of one RunRandomInput call; the call budget and the
  // digest therefore cover the whole series, not a single run.
  uint64_t steps, calls, passes, digest;
  Outcome outcome;
  // Counts from 0 and also feeds the generator; messages show it plus 1.
  int run;
  char failure[8192];
  char trail[kTrail][kTrailText];  // the last steps, oldest overwritten first
  // The slot written next. In a full ring it is also the oldest line, so reading from here onwards
  // gives the steps in order.
  int trail_next;
  uint64_t reach[kReachCount];
  // The taskbar as the first start-up drew it, rows kTaskbarTop to the bottom.
  bool have_taskbar;
  // 20 rows of 640 pixels, 12800 bytes. Kept here and not in the Driver because later shell runs,
  // in other processes, are compared with it.
  uint8_t taskbar[(kH - kTaskbarTop) * kW];
  // What config.cfg holds, which the next start must show.
  int16_t stored_colour;
};

using Box = Rect;

// The screen as the user knows it (640x480; the dialogs centred on 319, 239).
constexpr Box kScreen{0, 0, kW - 1, kH - 1};
constexpr Box kStartButton = kStartButtonArea;
constexpr Box kTray = kTrayArea;
constexpr Box kClockFace = kClockFaceArea;
constexpr Box kStartPanel = kStartPanelArea;
constexpr Box kProgramsPanel = kProgramsPanelArea;
constexpr Box kDesktopMenuArea = kDesktopMenuOpeningArea;
constexpr Box kClockPanel = kClockMenuPanelArea;
constexpr Box kAboutBox = kAboutBoxArea;
constexpr Box kAboutOk = AtScreenCentre(kAboutOkHit);
constexpr Box kColourBox = kColourBoxArea;
constexpr Box kColourOkButton = AtScreenCentre(kColorOkHit);
constexpr Box kColourCancelButton = AtScreenCentre(kColorCancelHit);
// Both whole buttons.
constexpr Box kColourButtons = {PushButtonArea(kColorOkAt).x1, PushButtonArea(kColorOkAt).y1,
                                PushButtonArea(kColorCancelAt).x2,
                                PushButtonArea(kColorCancelAt).y2};
constexpr Box kResolutionBox = kResolutionBoxArea;
constexpr Box kResolutionOkButton = AtScreenCentre(kResolutionOkHit);
constexpr Box kResolutionCancelButton = AtScreenCentre(kResolutionCancelHit);

// k counts from 1, like HighlightedItem. The table gives the height above the bottom row: an entry
// with up 100 would have its top at 479 - 100 = 379.
Box StartEntry(int k) {
  const int top = kH - 1 - kStartMenuEntries[k - 1].up;
  return RectOf(kEntryLeft, top, kEntryRight, top + kEntryHeight);
}
Box ClockItem(int item) {
  return AtScreenCorner(kClockMenuItems[item].area);
}
Box Swatch(int c) {
  return AtScreenCentre(kColorSwatches[c].mark);
}
// n counts from 1, like SelectedResolution, while ClockItem and Swatch count from 0.
Box ResolutionEntry(int n) {
  return AtScreenCentre(kResolutionModes[n - 1].mark);
}

// What is taking the input. The Driver keeps these on a stack; an empty stack means the main loop.
// The open start menu has no value of its own, since MenuOpen tells it apart.
enum class Context { kMain, kClockMenu, kDesktopMenu, kAbout, kColour, kResolution };

const char* ContextName(Context c) {
  switch (c) {
    case Context::kMain:
      return "the main loop";
    case Context::kClockMenu:
      return "the clock menu";
    case Context::kDesktopMenu:
      return "the desktop menu";
    case Context::kAbout:
      return "the About dialog";
    case Context::kColour:
      return "the colour dialog";
    case Context::kResolution:
      return "the resolution dialog";
  }
  return "?";
}

// One queued input event, due at the absolute virtual microsecond in at. For kClockJump, x holds
// the seconds to add to the clock.
struct Step {
  enum Kind { kMove, kDown, kUp, kRest, kClockJump } kind;
  uint64_t at;
  int x = 0, y = 0;
  uint8_t button = 0;
};

// Hides the shell's global Point inside this namespace; the shell's own type has to be written
// ::Point, as in PlanDesktopMenu.
struct Point {
  int x, y;
};

// Takes the low byte first by shifting, so the result does not depend on the machine's byte order.
// The multiplication wraps modulo 2^64, as FNV-1a needs.
uint64_t Mix(uint64_t digest, uint64_t value) {
  // FNV-1a over the value's bytes.
  for (int i = 0; i < 8; ++i) digest = (digest ^ ((value >> (8 * i)) & 0xFF)) * 1099511628211ull;
  return digest;
}

// Mixing in the run number gives every shell run its own sequence, while the same seed and run
// repeat it exactly.
std::mt19937_64 Generator(uint64_t seed, int run) {
  std::seed_seq sequence{seed, uint64_t(run)};
  return std::mt19937_64(sequence);
}

// One shell run: the input it is given, and every check on what it does.
class Driver {
 public:
  Driver(const RandomRunOptions& options, Shared& shared)
      : options_(options), shared_(shared), rng_(Generator(options.seed, shared.run)) {
    // 21 December 2026, 10:30:58: the tray changes its minute soon after start-up.
    clock_base_seconds_ = 20'808ll * 86'400 + 10 * 3600 + 30 * 60 + 58;
  }

  // --- What the host hands on.

  void PumpInput() {
    // Time has to move on even when the shell does nothing but poll, or the next queued step would
    // never fall due.
    now_ += kPollMicros;
    // The child ends on the very call that reaches the budget, wherever the shell is then. _exit
    // skips exit handlers and static destructors, which belong to the parent's copy of the
    // process.
    if (++shared_.calls >= options_.calls) {
      shared_.outcome = kBudgetSpent;
      _exit(0);
    }
    // No input reaches the shell before the first pass of its main loop, so the start-up picture
    // that FirstPass looks at is undisturbed.
    if (!started_) return;
    TakeSteps(now_);
  }

  void SleepUntil(uint64_t micros) {
    // Steps that fall due during the sleep are delivered at their own times before the clock is
    // set to the end of it.
    if (started_) TakeSteps(micros);
    // The larger value wins, so a target already past cannot turn time back.
    now_ = std::max(now_, micros);
  }

  void WaitForInput(uint64_t micros) {
    // Before the first pass no input is on its way, so the wait lasts its full length.
    if (!started_) {
      now_ = std::max(now_, micros);
      return;
    }
    if (queue_.empty()) Plan();
    // Only moves the time; the step itself is taken by a later PumpInput or SleepUntil. With now_
    // 1000, a step due at 5000 and a limit of 20000, the time becomes 5000. Each plan queues at
    // least one step, so front() exists here.
    now_ = std::max(now_, std::min(micros, queue_.front().at));
  }

  uint64_t Now() const { return now_; }

  HostClock LocalClock() const {
    using namespace std::chrono;
    // The wall clock is a base plus the virtual time, so a clock jump changes the base and leaves
    // now_ and the queue alone. With the starting base of 10:30:58, a now_ of 2,340,000 reads
    // 10:31:00 and 34 hundredths.
    const int64_t micros = clock_base_seconds_ * 1'000'000 + static_cast<int64_t>(now_);
    const int64_t seconds = micros / 1'000'000, days = seconds / 86'400;
    const int64_t of_day = seconds % 86'400;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    const weekday wd{sys_days{std::chrono::days{days}}};
    return HostClock{static_cast<uint16_t>(static_cast<int>(date.year())),
                     static_cast<uint16_t>(static_cast<unsigned>(date.month())),
                     static_cast<uint16_t>(static_cast<unsigned>(date.day())),
                     static_cast<uint16_t>(wd.c_encoding()),
                     static_cast<uint16_t>(of_day / 3600),
                     static_cast<uint16_t>(of_day / 60 % 60),
                     static_cast<uint16_t>(of_day % 60),
                     static_cast<uint16_t>(micros % 1'000'000 / 10'000)};
  }

  void Console(std::string_view text) {
    // The limit is tested before appending, which stops a shell that keeps writing from growing
    // the text without end.
    if (console_.size() < 4096) console_ += text;
  }

  // The shell's only accepted way out: code 0, entry 5 as the last choice, QuitRequested set and
  // exactly the two known console texts. Anything else becomes a failure. Neither path returns to
  // the shell.
  [[noreturn]] void Exit(int code) {
    if (code != 0)
      Fail("the shell ended with exit code %d; console: \"%s\"", code, console_.c_str());
    if (last_choice_ != 5 || !QuitRequested)
      Fail("the shell ended with exit code 0 without \"Vypnut R.O.V. OS\" being chosen");
    if (console_ != std::string(kStartMessage) + kClosingLine)
      Fail("at shut-down the console shows \"%s\"", console_.c_str());
    ++shared_.reach[kShutDowns];
    shared_.outcome = kShutDown;
    _exit(0);
  }

  // --- What the shell calls through Watch, below.

  void MainLoopPass() {
    // Watch calls this before the real UpdateClock, so the checks see the screen as the previous
    // pass left it.
    ++shared_.passes;
    ++shared_.reach[kPasses];
    // Has to come before the other checks: it fills shared_.taskbar in the first run, and
    // CompareWithDesktop builds its reference from that.
    if (!started_) FirstPass();
    if (!PointerVisible()) Fail("the pointer is hidden at the start of a pass of the main loop");
    // A dialog or menu that is still on the stack means the main loop was entered again from
    // inside it.
    if (!contexts_.empty())
      Fail("a pass of the main loop began inside %s", ContextName(contexts_.back()));
    if (QuitRequested) Fail("a pass of the main loop began after shut-down was chosen");
    if (ProgramsOpen && !MenuOpen) Fail("ProgramsOpen is set with the start menu closed");
    if (MenuOpen) CheckStartMenuShown();
    CompareWithDesktop();
    // Counts the change from closed to open, not the passes: a menu open for a hundred passes adds
    // 1. The three remembered values are updated only after these tests.
    if (MenuOpen && !menu_was_open_) ++shared_.reach[kStartMenu];
    if (ProgramsOpen && !programs_were_open_) ++shared_.reach[kProgramsShown];
    if (HighlightedItem != last_highlight_ && HighlightedItem >= 1 && HighlightedItem <= 5)
      ++shared_.reach[kHighlighted + HighlightedItem - 1];
    menu_was_open_ = MenuOpen;
    programs_were_open_ = ProgramsOpen;
    last_highlight_ = HighlightedItem;
    // The digest takes in the timing (the call count) as well as the state, so two runs agree only
    // if they did the same at the same call. Going through uint16_t makes -1 enter as 65535 and
    // not as a sign-extended value.
    for (uint64_t v : {shared_.calls, uint64_t(uint16_t(MouseX)), uint64_t(uint16_t(MouseY)),
                       uint64_t(uint16_t(DesktopColor)), uint64_t(MenuOpen), uint64_t(ProgramsOpen),
                       uint64_t(uint16_t(HighlightedItem))})
      shared_.digest = Mix(shared_.digest, v);
  }

  void AboutDialog() {
    ++shared_.reach[kAbout];
    // Pushed before the real dialog runs, because its polling comes back into PumpInput and Plan
    // must aim at the dialog by then.
    Enter(Context::kAbout);
    ::AboutDialog();
    Leave();
    // CompareWithDesktop expects the separator beside the start button to be gone from here to the
    // end of this shell run.
    separator_lost_ = true;
    if (!OkPressed) Fail("the About dialog closed without OK");
  }

  void ColorDialog() {
    ++shared_.reach[kColour];
    // The colour and the file are both read before the dialog, so that Zrusit, or OK with the same
    // colour, can be held to leaving them alone.
    const int16_t before = DesktopColor;
    const std::string file_before = ReadFile("config.cfg");
    Enter(Context::kColour);
    ::ColorDialog();
    Leave();
    separator_lost_ = true;
    // Exactly one of the two flags must be set; both or neither is a failure.
    if (OkPressed == CancelPressed)
      Fail("the colour dialog closed with OkPressed %d and CancelPressed %d", OkPressed,
           CancelPressed);
    const std::string file = ReadFile("config.cfg");
    if (OkPressed) {
      ++shared_.reach[kColourOk];
      ++shared_.reach[kColourKept + (DesktopColor & 15)];
    } else {
      ++shared_.reach[kColourCancel];
      if (DesktopColor != before)
        Fail("Zrusit left the desktop colour %d instead of %d", DesktopColor, before);
    }
    // Only an OK that changes the colour may write the file: going from 3 to 12 must leave "12"
    // with CR LF. stored_colour lives in shared memory, so the next child's FirstPass checks that
    // this colour was loaded.
    if (OkPressed && DesktopColor != before) {
      ++shared_.reach[kColourStored];
      shared_.stored_colour = DesktopColor;
      if (file != std::to_string(DesktopColor) + "\r\n")
        Fail("after OK with colour %d config.cfg holds \"%s\"", DesktopColor, file.c_str());
    } else if (file != file_before) {
      Fail("config.cfg changed from \"%s\" to \"%s\" with no new colour", file_before.c_str(),
           file.c_str());
    }
    // The working folder belongs to this run alone, so its content is known exactly. Directory
    // order is unspecified, hence the sort; capitals come first, which puts LITT.CHR before
    // config.cfg.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("."))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    if (names != std::vector<std::string>{"LITT.CHR", "config.cfg"})
      Fail("after the colour dialog the folder holds %zu files (a temporary file left?)",
           names.size());
  }

  void ResolutionDialog() {
    ++shared_.reach[kResolution];
    Enter(Context::kResolution);
    ::ResolutionDialog();
    Leave();
    separator_lost_ = true;
    if (OkPressed == CancelPressed)
      Fail("the resolution dialog closed with OkPressed %d and CancelPressed %d", OkPressed,
           CancelPressed);
    ++shared_.reach[OkPressed ? kResolutionOk : kResolutionCancel];
    // Also guards the index below, which has four slots.
    if (SelectedResolution < 1 || SelectedResolution > 4)
      Fail("the resolution dialog left SelectedResolution %d", SelectedResolution);
    ++shared_.reach[kResolutionMarked + SelectedResolution - 1];
  }

  void ClockMenu() {
    // Off the clock face the call is passed on uncounted and the context stays as it was, so
    // planning goes on as before.
    if (!kClockFace.Contains(MouseX, MouseY)) return ::ClockMenu();
    ++shared_.reach[kClockMenu];
    Enter(Context::kClockMenu);
    ::ClockMenu();
    Leave();
    // Which entry was taken is worked out afterwards: PopupDone is set and the pointer still lies
    // in that entry's area.
    for (int item = 0; item < kClockItemCount; ++item)
      if (PopupDone && ClockItem(item).Contains(MouseX, MouseY)) ++shared_.reach[kClockItem + item];
  }

  void DesktopMenu() {
    if (!kDesktopMenuArea.Contains(MouseX, MouseY)) return ::DesktopMenu();
    ++shared_.reach[kDesktopMenu];
    // The opening point has to be noted before the menu runs, since the pointer moves on while it
    // is open; PlanDesktopMenu places the entries relative to it.
    popup_ = {MouseX, MouseY};
    Enter(Context::kDesktopMenu);
    ::DesktopMenu();
    Leave();
  }

  // Called by the start menu's tracking when an entry has been chosen.
  void CloseStartMenu() {
    // Read before the real procedure runs, so nothing it does to HighlightedItem can alter the
    // record. Exit later requires this to be 5.
    last_choice_ = HighlightedItem;
    if (HighlightedItem >= 1 && HighlightedItem <= 5)
      ++shared_.reach[kChosen + HighlightedItem - 1];
    ::CloseStartMenu();
  }

 private:
  // --- Input.

  void TakeSteps(uint64_t until) {
    // Plans and delivers until the next step lies beyond the limit. It ends because each step is
    // queued at least 1 microsecond after the one before.
    for (;;) {
      if (queue_.empty()) Plan();
      if (queue_.front().at > until) return;
      // Copied, because pop_front destroys the element that front() refers to.
      const Step step = queue_.front();
      queue_.pop_front();
      now_ = std::max(now_, step.at);
      Take(step);
    }
  }

  void Note(const char* format, ...) {
    char* line = shared_.trail[shared_.trail_next];
    shared_.trail_next = (shared_.trail_next + 1) % kTrail;
    va_list args;
    va_start(args, format);
    // The prefix takes at most 22 characters, 20 digits and ": ", so room is left in the 48 for
    // the rest, which vsnprintf cuts to fit.
    const int n = std::snprintf(line, kTrailText, "%llu: ", (unsigned long long)shared_.steps);
    std::vsnprintf(line + n, kTrailText - n, format, args);
    va_end(args);
  }

  void Take(const Step& step) {
    ++shared_.steps;
    const char* button = step.button == kLeftButton ? "left" : "right";
    switch (step.kind) {
      case Step::kMove:
        Note("move %d %d", step.x, step.y);
        MouseDeviceMoved(step.x, step.y);
        break;
      case Step::kDown:
        Note("down %s", button);
        // The device is given the whole set of held buttons, not the change. Pressing a held
        // button or releasing a free one therefore repeats the same set.
        held_ |= step.button;
        MouseDeviceButtons(held_);
        break;
      case Step::kUp:
        Note("up %s", button);
        held_ &= static_cast<uint8_t>(~step.button);
        MouseDeviceButtons(held_);
        break;
      case Step::kRest:
        break;
      case Step::kClockJump:
        Note("the clock moves on %d s", step.x);
        clock_base_seconds_ += step.x;
        ++shared_.reach[kClockJumps];
        break;
    }
    // Spoils one taskbar pixel on request, so that the checks themselves can be tested: the
    // taskbar has 7 at this place. Steps count from 1, so a spoil_at_step of 0 matches none.
    if (shared_.steps == options_.spoil_at_step) PutPixel(300, 470, 6);
    NoteTips();
  }

  // The tips are the main loop's own; they are seen on the screen.
  void NoteTips() {
    const uint8_t* screen = Framebuffer();
    auto at = [&](int x, int y) { return screen[y * kW + x]; };
    // Row 460 is the taskbar's white line, so a 0 there with a 15 diagonally inside it marks the
    // corner of a tip. As with the menus, only its appearing is counted.
    const bool start_tip = at(40, 460) == 0 && at(41, 461) == 15;
    const bool date_tip = at(572, 460) == 0 && at(573, 461) == 15;
    if (start_tip && !start_tip_) ++shared_.reach[kStartTip];
    if (date_tip && !date_tip_) ++shared_.reach[kDateTip];
    start_tip_ = start_tip;
    date_tip_ = date_tip;
  }

  // A plain remainder of the generator's output is the same with every standard library, which
  // uniform_int_distribution does not promise. n must be above 0.
  int Below(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

  // A point of b, now and then on its edge or just beyond it.
  Point In(const Box& b) {
    // 84 in 100 points are uniform in the box, 12 lie on one of its edges and 4 one pixel beyond.
    // Braces evaluate left to right, so x is drawn before y.
    const int r = Below(100);
    Point p{Between(b.x1, b.x2), Between(b.y1, b.y2)};
    if (r < 16) {
      const int d = r < 12 ? 0 : 1;
      switch (Below(4)) {
        case 0:
          p.x = b.x1 - d;
          break;
        case 1:
          p.x = b.x2 + d;
          break;
        case 2:
          p.y = b.y1 - d;
          break;
        default:
          p.y = b.y2 + d;
          break;
      }
    }
    // Keeps a point beyond the box on the screen: for kScreen itself, 640 comes back as 639.
    return {std::clamp(p.x, 0, kW - 1), std::clamp(p.y, 0, kH - 1)};
  }
  Point Anywhere() { return In(kScreen); }
  Point Outside(const Box& b) {
    // Draws again until a point misses the box, so b must not cover the whole screen.
    for (;;) {
      const Point p = Anywhere();
      if (!b.Contains(p.x, p.y)) return p;
    }
  }

  // Microseconds before a step: mostly at once, now and then a rest. An idle
  // shell polls thousands of times before it waits, so long rests are few:
  // they would spend the driver calls on nothing.
  uint64_t Pause() {
    const int r = Below(100);
    if (r < 75) return Between(1, 200);
    if (r < 98) return Between(200, 3'000);
    return Between(3'000, 60'000);
  }
  uint64_t Hold() { return Chance(90) ? Between(1, 2'000) : Between(2'000, 80'000); }
  uint8_t Button(int left_percent) { return Chance(left_percent) ? kLeftButton : kRightButton; }

  void Add(Step::Kind kind, uint64_t delay, Point p = {}, uint8_t button = 0) {
    // Delays count from the previous step, so the queue stays sorted by time, which TakeSteps
    // relies on when it looks only at the front.
    plan_at_ += delay;
    queue_.push_back(Step{kind, plan_at_, p.x, p.y, button});
  }
  void Move(Point p) { Add(Step::kMove, Pause(), p); }
  void Click(Point p, uint8_t button) {
    Move(p);
    Add(Step::kDown, Pause(), {}, button);
    Add(Step::kUp, Hold(), {}, button);
  }
  void Hover(Point p) {
    Move(p);
    const uint64_t rest = Pause();
    // kRest does nothing to the device; it holds back the steps behind it so that the pointer
    // stays still. One rest in ten is longer by 3 to 100 ms.
    Add(Step::kRest, rest + (Chance(10) ? Between(3'000, 100'000) : 0));
  }
  // Holds a button from one place to others, and lets go.
  void Drag(Point from, Point to, uint8_t button) {
    Move(from);
    Add(Step::kDown, Pause(), {}, button);
    // Each of the one to four moves goes to the target with a chance of 60 in 100, so a drag may
    // well end elsewhere.
    for (int i = Between(1, 4); i > 0; --i) Move(Chance(60) ? to : Anywhere());
    // In 15 of 100 drags the button stays down and the next gestures start with it held.
    if (Chance(85)) Add(Step::kUp, Pause(), {}, button);
  }
  void Wander() {
    for (int i = Between(1, 5); i > 0; --i) Move(Anywhere());
  }
  // The other button goes down and up while one may be held.
  void Stray() {
    // May repeat a press or release a button that is not held; held_ takes either without harm to
    // its record of the buttons.
    const uint8_t b = Button(50);
    const Step::Kind kind = Chance(50) ? Step::kDown : Step::kUp;
    Add(kind, Pause(), {}, b);
  }
  // The random choices are made in a fixed order, never as arguments of one
  // call, so that a seed gives the same run whatever the compiler.
  void ClickAt(Point p, int left_percent) { Click(p, Button(left_percent)); }
  void DragFrom(Point from, const Box& to, int left_percent) {
    const Point target = In(to);
    Drag(from, target, Button(left_percent));
  }
  void ClickIn(const Box& b, int left_percent) { ClickAt(In(b), left_percent); }
  void ClickOutside(const Box& b, int left_percent) { ClickAt(Outside(b), left_percent); }
  void ClickAnywhere(int left_percent) { ClickAt(Anywhere(), left_percent); }
  void DragAnywhere(int left_percent) { DragFrom(Anywhere(), kScreen, left_percent); }

  // Aims at b: a click with the given button, a hover, or a drag onto it.
  void Aim(const Box& b, int click_percent = 70, int left_percent = 90) {
    // What is left after the clicks is split two to one between hovers and drags. The default 70
    // gives 70 clicks, 20 hovers and 10 drags in 100; a click_percent of 40 gives 40, 40 and 20.
    const int r = Below(100);
    if (r < click_percent)
      ClickIn(b, left_percent);
    else if (r < click_percent + (100 - click_percent) * 2 / 3)
      Hover(In(b));
    else
      DragFrom(Anywhere(), b, left_percent);
  }

  // The next gesture, for what is open now.
  void Plan() {
    // Runs when the queue is empty. Waiting may have carried now_ past the last planned step, and
    // a gesture must not start in the past.
    plan_at_ = std::max(plan_at_, now_);
    // The innermost context decides. It is read once for the whole gesture, so the later steps of
    // a click or drag may land in a dialog that its earlier steps opened.
    const Context context = contexts_.empty() ? Context::kMain : contexts_.back();
    const int r = Below(100);
    if (r < 4) return Wander();
    if (r < 6) return Stray();
    // Elsewhere than in the main loop, an r of 6 falls through to the ordinary gesture for that
    // context.
    if (r < 7 && context == Context::kMain) {
      const int seconds = Between(30, 7200);
      return Add(Step::kClockJump, Pause(), {seconds, 0});
    }
    switch (context) {
      case Context::kMain:
        // The start menu is tracked from the main loop, so it shares kMain and only MenuOpen
        // separates the two plans.
        return MenuOpen ? PlanOpenStartMenu() : PlanDesktop();
      case Context::kClockMenu:
        return PlanClockMenu();
      case Context::kDesktopMenu:
        return PlanDesktopMenu();
      case Context::kAbout:
        return PlanAbout();
      case Context::kColour:
        return PlanColour();
      case Context::kResolution:
        return PlanResolution();
    }
  }

  void PlanDesktop() {
    // The thresholds are cumulative: 35 in 100 for the start button, then 20 and 5 for right
    // clicks inside and outside the desktop menu's area, 18 for the clock, mostly with the right
    // button, and the rest anywhere.
    const int r = Below(100);
    if (r < 35) return Aim(kStartButton, 75, 92);
    if (r < 55) return Click(In(kDesktopMenuArea), kRightButton);
    if (r < 60) return Click(Outside(kDesktopMenuArea), kRightButton);
    if (r < 78) return Aim(kClockFace, 60, 15);
    if (r < 88) return ClickAnywhere(60);
    return DragAnywhere(50);
  }

  void PlanOpenStartMenu() {
    // Out of 1000, to allow finer shares: entry 5 is aimed at in 4.5 of 100 gestures, and only 60
    // in 100 of those are clicks.
    const int r = Below(1000);
    // Shutting down ends a shell run, so it comes rarely and deep states are reached.
    if (r < 45) return Aim(StartEntry(5), 60);
    if (r < 180) return Aim(StartEntry(1), 55);
    // Entry 2 opens the submenu and is no choice, so it gets fewer clicks and more hovers than the
    // others.
    if (r < 400) return Aim(StartEntry(2), 40);
    if (r < 520) return Aim(StartEntry(3), 55);
    if (r < 640) return Aim(StartEntry(4), 55);
    if (r < 720) return Aim(kProgramsPanel, 60);
    if (r < 780) return Aim(kStartPanel, 60);
    if (r < 880) return ClickOutside(kStartPanel, 85);
    if (r < 930) return Aim(kStartButton, 70);
    return DragAnywhere(70);
  }

  void PlanClockMenu() {
    const int r = Below(100);
    if (r < 60) return Aim(ClockItem(Below(kClockItemCount)), 65, 85);
    if (r < 72) return Aim(kClockPanel, 60, 70);
    return ClickOutside(kClockPanel, 75);
  }

  void PlanDesktopMenu() {
    // The panel and its entries are stored relative to the opening point that DesktopMenu noted in
    // popup_.
    const ::Point at = {static_cast<int16_t>(popup_.x), static_cast<int16_t>(popup_.y)};
    const Box panel = Offset(kDesktopMenuPanel, at);
    const int r = Below(100);
    // The first entry a third of the time, the others sharing a quarter.
    if (r < 35) return Aim(Offset(kDesktopMenuItems[0].area, at), 70, 85);
    // Spreads the 27 values 35 to 61 over the entries after the first. With four entries, 35 gives
    // 1 + 0 = 1 and 61 gives 1 + 26 * 3 / 27 = 3, the last index; the quotient stays below the
    // number of remaining entries for any table size.
    if (r < 62)
      return Aim(Offset(kDesktopMenuItems[1 + (r - 35) * (kDesktopItemCount - 1) / 27].area, at),
                 70, 85);
    if (r < 72) return Aim(panel, 60, 60);
    return ClickOutside(panel, 65);
  }

  void PlanAbout() {
    const int r = Below(100);
    if (r < 50) return Aim(kAboutOk, 75, 92);
    if (r < 75) return ClickIn(kAboutBox, 80);
    return ClickAnywhere(70);
  }

  void PlanColour() {
    const int r = Below(100);
    if (r < 50) return Aim(Swatch(Below(16)), 80, 92);
    if (r < 64) return Aim(kColourOkButton, 75, 92);
    if (r < 76) return Aim(kColourCancelButton, 75, 92);
    // Covers both buttons and what lies between them, so clicks also fall in the gap.
    if (r < 84) return Aim(kColourButtons, 75, 92);
    if (r < 92) return ClickIn(kColourBox, 80);
    return ClickAnywhere(70);
  }

  void PlanResolution() {
    const int r = Below(100);
    if (r < 45) return Aim(ResolutionEntry(Between(1, 4)), 80, 92);
    if (r < 62) return Aim(kResolutionOkButton, 75, 92);
    if (r < 79) return Aim(kResolutionCancelButton, 75, 92);
    if (r < 90) return ClickIn(kResolutionBox, 80);
    return ClickAnywhere(70);
  }

  // --- Checks.

  [[noreturn]] void Fail(const char* format, ...) {
    // Puts the whole report into shared memory, since the child's own memory is gone after _exit.
    // The parent goes by the outcome kFailed, not by the exit status 3.
    char what[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(what, sizeof what, format, args);
    va_end(args);
    std::string text = "seed " + std::to_string(options_.seed) + ", step " +
                       std::to_string(shared_.steps) + " (driver call " +
                       std::to_string(shared_.calls) + ", shell run " +
                       std::to_string(shared_.run + 1) + "): " + what + "\nlast steps:";
    for (int i = 0; i < kTrail; ++i) {
      const char* line = shared_.trail[(shared_.trail_next + i) % kTrail];
      // Slots not yet written are still zero from the start and are left out.
      if (line[0] != '\0') text += std::string("\n  ") + line;
    }
    // Set this environment variable to a file name to get the framebuffer as a picture.
    if (const char* picture = std::getenv("ROVOS_RANDOM_PICTURE")) {
      WriteIndexedPng(picture, Framebuffer(), kW, kH);
      text += std::string("\nthe screen at the failure is in ") + picture;
    }
    std::snprintf(shared_.failure, sizeof shared_.failure, "%s", text.c_str());
    shared_.outcome = kFailed;
    _exit(3);
  }

  // Enter and Leave must stay paired around the real call; popping an empty stack is undefined.
  void Enter(Context context) { contexts_.push_back(context); }
  void Leave() { contexts_.pop_back(); }

  uint8_t At(int x, int y) const { return Framebuffer()[y * kW + x]; }

  void FirstPass() {
    // From now on PumpInput delivers steps.
    started_ = true;
    ++shared_.reach[kShells];
    // Shows that the colour in config.cfg, from the first set-up or from an earlier run's colour
    // dialog, was read at start-up.
    if (DesktopColor != shared_.stored_colour)
      Fail("the shell started with desktop colour %d, but config.cfg holds %d", DesktopColor,
           shared_.stored_colour);
    // Only the first shell run stores the picture; later ones are compared with it and must not
    // replace it.
    if (shared_.have_taskbar) return;
    // The first start-up's taskbar is the picture every later one is held to;
    // it must at least look like the taskbar.
    const struct {
      int x, y, colour;
    } marks[] = {{0, 460, 15}, {639, 460, 15}, {300, 470, 7}, {50, 465, 8},   {51, 465, 15},
                 {4, 463, 15}, {46, 477, 0},   {589, 463, 8}, {636, 477, 15}, {0, 479, 7}};
    for (const auto& m : marks)
      if (At(m.x, m.y) != m.colour)
        Fail("the first start-up's taskbar has colour %d at (%d, %d), not %d", At(m.x, m.y), m.x,
             m.y, m.colour);
    std::memcpy(shared_.taskbar, Framebuffer() + kTaskbarTop * kW, sizeof shared_.taskbar);
    shared_.have_taskbar = true;
  }

  // The panel's raised frame and the pressed start button; the submenu's frame.
  void CheckStartMenuShown() {
    // Light on the top and left, dark on the bottom and right. The top right corner counts as
    // light and the bottom right as dark; the bottom left is not looked at, as both loops leave it
    // out.
    auto frame = [&](const Box& b, const char* what) {
      for (int x = b.x1; x <= b.x2; ++x) {
        if (At(x, b.y1) != 15) Fail("%s: its top edge is %d at x %d", what, At(x, b.y1), x);
        if (x > b.x1 && At(x, b.y2) != 0)
          Fail("%s: its bottom edge is %d at x %d", what, At(x, b.y2), x);
      }
      for (int y = b.y1; y <= b.y2; ++y) {
        if (y < b.y2 && At(b.x1, y) != 15)
          Fail("%s: its left edge is %d at y %d", what, At(b.x1, y), y);
        if (y > b.y1 && At(b.x2, y) != 0)
          Fail("%s: its right edge is %d at y %d", what, At(b.x2, y), y);
      }
    };
    frame(kStartPanel, "MenuOpen is set but the start menu is not shown");
    // A pressed button has its shading the other way round, dark at the top left and white at the
    // bottom right.
    if (At(kStartButton.x1, kStartButton.y1) != 0 || At(kStartButton.x2, kStartButton.y2) != 15)
      Fail("the start menu is open but the start button is not pressed");
    if (ProgramsOpen) frame(kProgramsPanel, "ProgramsOpen is set but the submenu is not shown");
  }

  // Outside the clock tray (and the open start menu), the screen is the
  // desktop in its colour above the taskbar as start-up drew it; the
  // separator at x 50 and 51 is gone once a dialog has closed.
  void CompareWithDesktop() {
    const uint8_t colour = static_cast<uint8_t>(DesktopColor & 0x0F);
    // The expected screen is kept between passes and built again only when the colour or the
    // separator changes, as this check runs on every pass.
    if (!reference_ready_ || reference_colour_ != colour ||
        reference_separator_lost_ != separator_lost_) {
      reference_.assign(kW * kH, colour);
      std::memcpy(reference_.data() + kTaskbarTop * kW, shared_.taskbar, sizeof shared_.taskbar);
      // Fills the separator's two columns with the taskbar's own colour 7.
      if (separator_lost_)
        for (int y = 463; y <= 477; ++y) reference_[y * kW + 50] = reference_[y * kW + 51] = 7;
      reference_ready_ = true;
      reference_colour_ = colour;
      reference_separator_lost_ = separator_lost_;
    }
    // Areas whose content changes and which are not compared here. They are at most four, the size
    // of spans below; a further box needs a larger array.
    std::vector<Box> skip = {kTray};
    if (MenuOpen) skip.insert(skip.end(), {kStartPanel, kStartButton});
    if (ProgramsOpen) skip.push_back(kProgramsPanel);
    const uint8_t* screen = Framebuffer();
    for (int y = 0; y < kH; ++y) {
      std::pair<int, int> spans[4];
      int count = 0;
      for (const Box& b : skip)
        if (b.y1 <= y && y <= b.y2) spans[count++] = {b.x1, b.x2};
      // Insertion sort by left edge, which the walk below needs.
      for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && spans[j] < spans[j - 1]; --j) std::swap(spans[j], spans[j - 1]);
      int x = 0;
      // Compares the gaps between the skipped spans, with one more turn for the part up to the
      // right border. Spans 0 to 50 and 600 to 639 leave just 51 to 599 to compare.
      for (int i = 0; i <= count; ++i) {
        const int end = i < count ? spans[i].first : kW;
        if (end > x &&
            std::memcmp(screen + y * kW + x, reference_.data() + y * kW + x, end - x) != 0)
          ReportDifference(y, x, end);
        // The larger value is kept because spans may overlap, and a short one inside a long one
        // must not move x back.
        if (i < count) x = std::max(x, spans[i].second + 1);
      }
    }
  }

  // Called after memcmp found a difference in this stretch; finds its first pixel for the message.
  [[noreturn]] void ReportDifference(int y, int from, int to) {
    for (int x = from; x < to; ++x)
      if (Framebuffer()[y * kW + x] != reference_[y * kW + x])
        Fail("%s, the screen has colour %d at (%d, %d) where the %s has %d",
             MenuOpen ? "with the start menu open" : "with every menu and dialog closed",
             Framebuffer()[y * kW + x], x, y,
             y < kTaskbarTop ? "desktop" : "taskbar as start-up drew it", reference_[y * kW + x]);
    Fail("the screen differs from the desktop in row %d", y);
  }

  const RandomRunOptions& options_;
  Shared& shared_;
  std::mt19937_64 rng_;
  // Virtual microseconds: now_ is the present, plan_at_ the time of the last step queued. Both
  // begin at 0 in each shell run.
  uint64_t now_ = 0, plan_at_ = 0;
  int64_t clock_base_seconds_;
  std::deque<Step> queue_;
  // Bit set of the buttons now down, as last told to the device.
  uint8_t held_ = 0;
  bool started_ = false;
  std::vector<Context> contexts_;
  Point popup_{0, 0};
  std::string console_;
  // 0 until an entry of the start menu has been chosen.
  int last_choice_ = 0;
  bool separator_lost_ = false;
  bool menu_was_open_ = false, programs_were_open_ = false;
  int16_t last_highlight_ = 0;
  bool start_tip_ = false, date_tip_ = false;
  std::vector<uint8_t> reference_;
  bool reference_ready_ = false, reference_separator_lost_ = false;
  uint8_t reference_colour_ = 0;
};

// Global because Watch is a plain function without a context argument. RunShellChild sets it
// before the shell starts.
Driver* driver = nullptr;

// Stands between the shell's parts (desktop/shell_call.h): each pass of the
// main loop is checked, and what opens and closes is told to the driver.
void Watch(ShellProcedure procedure) {
  // A call of UpdateClock through the hook is what marks a pass of the main loop. The Driver's
  // versions call the real procedures by their global names, so they do not come back through
  // here.
  if (procedure == UpdateClock) {
    driver->MainLoopPass();
    return UpdateClock();
  }
  if (procedure == ::AboutDialog) return driver->AboutDialog();
  if (procedure == ::ColorDialog) return driver->ColorDialog();
  if (procedure == ::ResolutionDialog) return driver->ResolutionDialog();
  if (procedure == ::ClockMenu) return driver->ClockMenu();
  if (procedure == ::DesktopMenu) return driver->DesktopMenu();
  if (procedure == ::CloseStartMenu) return driver->CloseStartMenu();
  // Whatever the Driver does not follow runs unchanged.
  procedure();
}

// A host without window, real clock or real waiting. Present draws nothing, as the checks read the
// framebuffer directly.
class RandomHost final : public Host {
 public:
  bool OpenDisplay() override { return true; }
  void CloseDisplay() override {}
  void PumpInput() override { driver->PumpInput(); }
  void WarpPointer(int, int) override {}
  void Present(const uint8_t*, std::span<const ChangedRect>, const PointerImage&) override {}
  uint64_t FrameIntervalMicros() override { return 0; }
  uint64_t NowMicros() override { return driver->Now(); }
  HostClock LocalClock() override { return driver->LocalClock(); }
  void SleepUntil(uint64_t micros) override { driver->SleepUntil(micros); }
  void WaitForInput(uint64_t micros) override { driver->WaitForInput(micros); }
  bool ConsoleWrite(std::string_view text) override {
    driver->Console(text);
    return true;
  }
  [[noreturn]] void Exit(int code) override { driver->Exit(code); }
};

[[noreturn]] void RunShellChild(const RandomRunOptions& options, Shared& shared,
                                const std::string& folder) {
  // The shell opens its files by relative name, so the folder must be current before it starts. A
  // failure here leaves the outcome at kRunning and is reported by the parent as status 127.
  if (chdir(folder.c_str()) != 0) _exit(127);
  // Counts real seconds, not virtual ones. SIGALRM ends the child by default, and the parent then
  // reports death by a signal.
  alarm(kChildSeconds);
  static Driver* own = new Driver(options, shared);
  driver = own;
  static RandomHost host;
  UseHost(host);
  // Host and hook must both be in place before ShellMain, which is relied on not to return here.
  ShellCallHook = Watch;
  ShellMain();
}

}  // namespace

// Needs the exact text from ReachNames and throws for an unknown one, so a misspelt name cannot
// pass for a count of zero.
uint64_t RandomRunResult::Reached(const std::string& name) const {
  for (const auto& [n, count] : reach)
    if (n == name) return count;
  throw std::invalid_argument("nothing reached is named " + name);
}

RandomRunResult RunRandomInput(const RandomRunOptions& options) {
  // A writable array, because mkdtemp puts the folder's real name in place of the X characters.
  char pattern[] = "/tmp/rovos-random-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  const std::string folder = pattern;
  // Must agree with the stored_colour of 3 below, which the first start is checked against. The
  // temporary stream is closed at the end of this statement, before any fork.
  std::ofstream(fs::path(folder) / "config.cfg", std::ios::binary) << "3\r\n";
  fs::copy_file(ROVOS_LITT_CHR, fs::path(folder) / "LITT.CHR");

  // Anonymous and shared, so that what a child writes is seen here and by the children forked
  // after it.
  void* memory =
      mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::runtime_error("mmap failed");
  Shared& shared = *new (memory) Shared{};
  shared.stored_colour = 3;
  // The starting value of 64-bit FNV-1a.
  shared.digest = 14695981039346656037ull;

  RandomRunResult result;
  // A shut-down leads to the next turn with a new run number; the loop ends when the budget is
  // spent or a failure text is set.
  for (shared.run = 0; result.failure.empty(); ++shared.run) {
    shared.outcome = kRunning;
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) RunShellChild(options, shared, folder);
    int status = 0;
    // A signal to the parent may interrupt the wait, which is then taken up again.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (shared.outcome == kBudgetSpent) break;
    if (shared.outcome == kShutDown) continue;
    if (shared.outcome == kFailed) {
      result.failure = shared.failure;
    } else {
      char what[160];
      // The child ended without setting an outcome, as in a crash or when the alarm went off, so
      // the report Fail would have written is put together here from the shared counters and
      // trail.
      if (WIFSIGNALED(status))
        std::snprintf(what, sizeof what, "the shell died of signal %d (%s)", WTERMSIG(status),
                      strsignal(WTERMSIG(status)));
      else
        std::snprintf(what, sizeof what, "the shell ended with status %d, unasked",
                      WEXITSTATUS(status));
      result.failure = "seed " + std::to_string(options.seed) + ", step " +
                       std::to_string(shared.steps) + " (driver call " +
                       std::to_string(shared.calls) + ", shell run " +
                       std::to_string(shared.run + 1) + "): " + what + "\nlast steps:";
      for (int i = 0; i < kTrail; ++i) {
        const char* line = shared.trail[(shared.trail_next + i) % kTrail];
        if (line[0] != '\0') result.failure += std::string("\n  ") + line;
      }
    }
  }
  result.steps = shared.steps;
  result.calls = shared.calls;
  result.passes = shared.passes;
  result.digest = shared.digest;
  const std::vector<std::string> names = ReachNames();
  // The slot left out is the "chosen" count of entry 2, which only opens the submenu.
  for (int i = 0; i < kReachCount; ++i)
    if (i != kChosen + 1) result.reach.emplace_back(names[i], shared.reach[i]);
  // Everything wanted has been copied into result by now; shared must not be used after this.
  munmap(memory, sizeof(Shared));
  std::error_code ignored;
  // A folder that cannot be removed does not change the result.
  fs::remove_all(folder, ignored);
  return result;
}

// Lists places with a count of 0 as well, which shows what the run did not reach.
std::string ReachReport(const RandomRunResult& result) {
  std::string text = std::to_string(result.calls) + " driver calls, " +
                     std::to_string(result.steps) + " input steps\n";
  for (const auto& [name, count] : result.reach) {
    char line[160];
    std::snprintf(line, sizeof line, "  %10llu  %s\n", (unsigned long long)count, name.c_str());
    text += line;
  }
  return text;
}
