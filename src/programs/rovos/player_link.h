// rovos --play's two sides. The shell cannot start twice in one process, and
// a seek back needs a fresh one, so each start (the first, a seek back, a
// loop) plays in a fresh process: the window stays with the first one, owns
// the keys, the title and the screen, shows the pictures the shell puts in
// memory the two share, and tells the shell what the viewer asks. What the
// two say to each other is the same on every system (player.cpp, the
// window's side; played_shell.cpp, the shell's); how a shell is started and
// how the messages go is each system's own (player_posix.cpp,
// player_windows.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/played/played_host.h"
#include "platform/graphics/display.h"
#include "platform/graphics/pointer_image.h"
#include "platform/seam/monotonic_clock.h"
#include "programs/rovos-replay/scratch_folder.h"
#include "script/script_file.h"

inline constexpr int kMostRects = kMaxChangedRects + 1;

// The window to the shell, which drops a command of another generation.
struct ToShell {
  uint32_t generation = 0;
  PlayCommand command;
};

struct FromShell {
  enum class Kind : uint8_t { kShow, kAt, kEnded, kWarp, kExit } kind = Kind::kAt;
  uint32_t generation = 0;
  uint64_t micros = 0;
  bool has_code = false;
  int code = 0;
  int x = 0, y = 0;
  int count = 0;
  ChangedRect rects[kMostRects] = {};
  PointerImage pointer = {};
};

// What every fresh shell of one --play is started with.
struct ShellStart {
  // The script, absolute, and its name as given; the recording's the same,
  // empty for none.
  std::string script, given, record, record_given;
  bool force = false;
  uint64_t end_micros = 0;
};

// --- The window's side (the system's own).

// Before the window opens, in the played disk: the shared picture and what
// starts each shell. False, told on stderr in one line.
bool OpenShells(const ShellStart& start, const ConfigText& config);
// A fresh shell of generation at settings, on the played disk as the script
// begins it; the last one is ended first. Never after ShellGoesLive.
void StartShell(uint32_t generation, const PlaySettings& settings);
// The shell is taken over: it is never ended from here, but left to end of
// itself, and waited for at the program's end.
void ShellGoesLive();
// Sent when it can go at once, else dropped.
void TellShell(const ToShell& message);
// The next message the shell sent, without waiting; false when none is there.
bool HearShell(FromShell& message);
// The picture the shell shows, shared with it.
const uint8_t* ShownPicture();
// At the program's end: a shell that plays is ended, a live one (which sees
// the window gone and finishes its recording) waited for, and the played
// disk removed.
void CloseShells(std::optional<int> exit_code);

// --- The shell's side (the system's own).

// The shared picture, to put what the shell shows in.
uint8_t* ShellPicture();
enum class Heard : uint8_t { kNothing, kMessage, kWindowGone };
// The window's next message, waiting until MonotonicMicros reaches until
// (UINT64_MAX: for ever); kNothing at the time.
Heard HearWindow(uint64_t until, ToShell& message);
// False when the window has gone.
bool TellWindow(const FromShell& message);
// The console's text of a shell taken over, as the window program's own.
void WriteShellText(std::string_view text);
// The window has gone, and what is open has finished: where the window
// could not remove the played disk (Windows, a window killed), the shell
// does; the shell ends next.
void LeaveWithTheWindow();

// --- Both sides (played_shell.cpp).

// Opens and checks the script; false, told on stderr in one line naming it
// as given.
bool OpenPlayedScript(const std::string& path, const std::string& given, ScriptFile& file);
// The played disk as the script begins it, for each fresh shell.
void PutConfigInPlace(const ConfigText& config);
// A fresh shell plays the script from its start at settings.
[[noreturn]] void RunShell(const ShellStart& start, uint32_t generation,
                           const PlaySettings& settings);
