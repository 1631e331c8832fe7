// The window host's core, the same on every system: the seam's calls, the
// first scale, the keys (Alt+Enter, Ctrl+F5, Ctrl+Shift+F5), screenshots,
// movies and notes, the note box in full screen, the pointer held through a
// change of the window, the buttons in doubt, the cadence of pumps and
// waits, the end asked for by a signal, and the recording's end on every
// way out. A presenter (window_host.cpp for SDL, window_host_windows.cpp
// for Win32) does only what its system needs: it opens the window, puts the
// core's pixels on it, and hands over the window system's events.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/window/button_tracking.h"
#include "hosts/window/pointer_hold.h"
#include "hosts/window/scaled_picture.h"
#include "hosts/window/system_cursor.h"
#include "hosts/window/window_captures.h"
#include "hosts/window/window_host.h"
#include "platform/graphics/display.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "platform/seam/host.h"

// The most rectangles the core sends at once: the picture's bands, the
// pointer's old and new square, the note box.
inline constexpr int kMaxSentRects = kMaxChangedRects + 3;

// What a window system gives the core. Sizes and positions of the window
// are in the window system's units, the output's in its pixels.
class WindowPresenter {
 public:
  struct DeviceButtons {
    uint8_t held;      // what the device holds, the driver's bits
    bool over_window;  // the pointer over the window as it is shown
    uint8_t believed;  // what the window system believes is held
  };

  // The system: its monotonic clock and local time; a block until the time
  // of NowMicros or sooner (a signal), after which the core looks again; the
  // console; what is done last before the program ends with code.
  virtual uint64_t NowMicros() = 0;
  virtual HostClock LocalClock() = 0;
  virtual void Sleep(uint64_t until) = 0;
  virtual bool ConsoleWrite(std::string_view text) = 0;
  virtual void Ending(int code) = 0;

  // Opens the window, placed (FirstScale), full screen when asked, shown;
  // false, told on stderr, when none opens.
  virtual bool Open(const WindowSettings& settings) = 0;
  virtual void Close() = 0;
  // Hands every event that came to the core; Wait waits up to micros for
  // one and is true when one came, handed over with all the others.
  virtual void Pump() = 0;
  virtual bool Wait(uint64_t micros) = 0;
  virtual DeviceButtons AskDevice() = 0;

  virtual int RefreshHz() = 0;
  virtual void WindowSize(int& width, int& height) = 0;
  virtual void ScreenSize(int& width, int& height) = 0;  // 0 x 0 when not known
  virtual bool FullScreen() = 0;
  virtual void SetFullScreen(bool full) = 0;
  virtual void SetTitle(const char* title) = 0;
  // The pointer: whether it is over the window, whether the system lets a
  // program move it, and the move to window (x, y), giving where that is on
  // the screen.
  virtual bool PointerOverWindow() = 0;
  virtual bool CanWarp() = 0;
  virtual void Warp(int x, int y, int& screen_x, int& screen_y) = 0;

  // The output the picture is scaled into: whether what was last made is
  // still the window's; made anew at the window's size (false when there
  // is none), with its colours of the 16 indices; its pixels; and the
  // sending of its rectangles to the screen.
  virtual bool OutputCurrent() = 0;
  virtual bool MakeOutput(PixelPalette& colours) = 0;
  virtual PixelTarget Target() = 0;
  virtual void Send(const ChangedRect* rects, int count) = 0;

  // The system's cursor: whether one made of the output's pixels shows at
  // them; the making of the shell's (CursorPixels, size x size, its hot
  // spot in them), false when none is made; which one shows over the
  // window from now on.
  virtual bool CursorAtOutputPixels() = 0;
  virtual bool MakeCursor(const uint32_t* argb, int size, int hot_x, int hot_y) = 0;
  virtual void ShowCursor(SystemCursor cursor) = 0;

 protected:
  ~WindowPresenter() = default;
};

// The window's first whole factor: the one asked for (0: none) or the
// largest that fits, fits (at least 1); one asked for that does not fit
// gives fits, said in one line on stderr when tell.
int FirstScale(int fits, int asked, bool tell);

class WindowCore final : public Host {
 public:
  explicit WindowCore(WindowPresenter& presenter) : presenter_(presenter) {}

  // Asks for the program's end with code at the host's next call; safe in a
  // signal handler. False when no window is open and nobody may be polling:
  // the caller ends the program itself.
  static bool QuitSoon(int code);

  bool OpenDisplay() override;
  void CloseDisplay() override;
  void PumpInput() override;
  void WarpPointer(int x, int y) override;
  void Present(const uint8_t* picture, std::span<const ChangedRect> changed,
               const PointerImage& pointer) override;
  uint64_t FrameIntervalMicros() override { return frame_interval_; }
  uint64_t NowMicros() override { return presenter_.NowMicros(); }
  HostClock LocalClock() override { return presenter_.LocalClock(); }
  void SleepUntil(uint64_t micros) override;
  void WaitForInput(uint64_t micros) override;
  bool ConsoleWrite(std::string_view text) override;
  [[noreturn]] void Exit(int code) override;

  // The events the presenter hands over; positions in the window's units.
  void PointerAt(int x, int y);
  void ButtonPressed(uint8_t button);
  void ButtonReleased(uint8_t button);
  // The pointer went off the window, or came over it.
  void PointerLeft();
  void PointerEntered() { hold_.Entered(); }
  // No wait-for-release loop may hang on a button let go elsewhere.
  void FocusLost();
  // Hidden, shown, entered, given the focus, restored: the buttons are in doubt.
  void ButtonsInDoubt() { buttons_.Doubt(); }
  void AltEnter();
  void CtrlF5(bool shift);
  // While recording: a mark in the script, told in the title.
  void CtrlF6();
  // A player's key, for the window's WindowInput.
  void KeyForPlayer(PlayerKey key);
  // The title while no note or movie claims it.
  void ShowTitle(const char* title);
  // Maximised, or restored from it: the pointer is held through the change.
  void SizeChanging() { hold_.Hold(ChangeTo::kAnySize); }
  void WindowMoved(int x, int y);
  void DisplayChanged();
  // Shows the last picture again, letterboxed in black, on an output made
  // anew when the window's size changed.
  void Redraw();
  // The window was closed, the display lost or a signal came: the line end
  // keeps a shell prompt off the start message.
  [[noreturn]] void Quit(int code);

 private:
  void Close();
  void QuitOnSignal();
  bool AskDeviceForButtons();
  void WarpSystemPointer();
  void SetTitle(const char* title);
  void PlaceNoteBox();
  bool DrawNoteBox();
  void ShowFrame(std::span<const ChangedRect> changed);
  PointerChoice ChoosePointerNow();
  int ShowPointer(bool drawn, std::span<const ChangedRect> changed, ChangedRect* squares);
  void SetCursor(SystemCursor cursor);
  void SystemPointerOver(bool picture, bool window);
  const uint8_t* Composed();

  WindowPresenter& presenter_;
  bool open_ = false;
  bool window_was_open_ = false;
  // The output as last made, and where the picture lies on it.
  PixelTarget target_{};
  PicturePlacement placement_{};
  PixelPalette colours_{};
  // The picture without the pointer as last handed over, and the pointer;
  // what the output shows, the pointer drawn in it where it is drawn; the
  // two composed for Ctrl+F5 and the movie.
  std::vector<uint8_t> picture_ = std::vector<uint8_t>(kScreenWidth * kScreenHeight, 0);
  PointerImage pointer_{};
  std::vector<uint8_t> shown_ = std::vector<uint8_t>(kScreenWidth * kScreenHeight, 0);
  // The pointer as drawn into shown_; not visible when it is not drawn.
  PointerImage drawn_{};
  std::vector<uint8_t> composed_ = std::vector<uint8_t>(kScreenWidth * kScreenHeight, 0);
  // The system's pointer: over the picture itself or not, and on the shell's
  // pointer's picture pixel or not (a place the shell set that the system
  // could not warp to, until the user moves).
  bool over_picture_ = false;
  bool over_window_ = false;
  bool positions_agree_ = true;
  // The cursor that shows, and the shape and factor the made one is of.
  SystemCursor cursor_ = SystemCursor::kNone;
  bool cursor_made_ = false;
  uint32_t cursor_shape_ = 0;
  int cursor_factor_ = 0;
  // The shell's pointer as last told or reported, and its hold.
  int pointer_x_ = kScreenWidth / 2, pointer_y_ = kScreenHeight / 2;
  PointerHold hold_;
  // Where the window was as the events come: a report of the pointer is
  // relative to the window as it was then, not as it is now.
  int window_x_ = 0, window_y_ = 0;
  // The buttons go to the driver, or where the settings' input sends them.
  static void DeviceButtons(uint8_t held);
  ButtonTracking buttons_{DeviceButtons};
  uint64_t last_pump_ = 0;
  int calls_since_clock_ = 0;
  ChangedRect note_box_{};  // in full screen while a note shows; else empty
  uint64_t frame_interval_ = 1'000'000 / 60;
  WindowCaptures captures_;
  std::string shown_title_;
};
