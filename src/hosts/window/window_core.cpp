#include "hosts/window/window_core.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "hosts/window/host_note.h"
#include "platform/seam/program_end.h"
#include "script/recorder.h"

namespace {

// The mouse driver pumps on every call; the window is looked at this often,
// its clock read on one call in so many, and on the first after a sleep.
constexpr uint64_t kPumpIntervalMicros = 1000;
constexpr int kCallsPerClockLook = 8;
// While the buttons are in doubt the device is asked at least this often.
constexpr uint64_t kButtonDoubtMicros = 20'000;

WindowSettings settings;

// Set by a signal or the console's Ctrl+C, acted on by the host's own calls.
std::atomic<int> pending_quit{0};
std::atomic<bool> window_shown{false};

// The marks Ctrl+F6 has made, for their names.
int marks_made = 0;

}  // namespace

void ConfigureWindowHost(const WindowSettings& window_settings) {
  settings = window_settings;
}

int FirstScale(int fits, int asked, bool tell) {
  fits = std::max(fits, 1);
  const int factor = asked > 0 ? asked : fits;
  if (factor <= fits) return factor;
  if (tell)
    std::fprintf(stderr,
                 "rovos: --scale %d does not fit the screen; the window is the "
                 "largest that does, --scale %d\n",
                 factor, fits);
  return fits;
}

bool WindowCore::QuitSoon(int code) {
  pending_quit.store(code);
  return window_shown.load();
}

bool WindowCore::OpenDisplay() {
  if (open_) return true;
  if (!presenter_.Open(settings)) {
    // Without a window the shell's end is no part of the session: a replay,
    // which always has its picture, could never end the same way.
    if (!window_was_open_) FinishRecording(std::nullopt);
    return false;
  }
  open_ = true;
  hold_.Reset(presenter_.CanWarp());
  if (settings.fullscreen) hold_.Hold(ChangeTo::kFullScreen);
  DisplayChanged();
  buttons_.Reset();
  last_pump_ = 0;
  calls_since_clock_ = kCallsPerClockLook;
  window_shown.store(true);
  window_was_open_ = true;
  Redraw();
  return true;
}

void WindowCore::Close() {
  window_shown.store(false);
  presenter_.Close();
  open_ = false;
  target_ = {};
  // The system's cursors went with the window.
  cursor_ = SystemCursor::kNone;
  cursor_made_ = false;
  over_picture_ = over_window_ = false;
}

void WindowCore::CloseDisplay() {
  Close();
  // A signal that came while the window was going away.
  QuitOnSignal();
}

void WindowCore::QuitOnSignal() {
  if (const int code = pending_quit.load(); code != 0) Quit(code);
}

void WindowCore::Quit(int code) {
  FinishProgram(std::nullopt);
  Close();
  // Nothing more can be done about a console that fails now.
  (void)presenter_.ConsoleWrite("\n");
  presenter_.Ending(code);
  std::exit(code);
}

void WindowCore::Exit(int code) {
  Close();
  if (!window_was_open_ && settings.before_exit_without_window != nullptr)
    settings.before_exit_without_window(code);
  presenter_.Ending(code);
  std::exit(code);
}

bool WindowCore::ConsoleWrite(std::string_view text) {
  if (!presenter_.ConsoleWrite(text)) return false;
  QuitOnSignal();
  return true;
}

void WindowCore::PumpInput() {
  QuitOnSignal();
  if (!open_) return;
  // Reading the clock is most of what a poll costs.
  if (++calls_since_clock_ < kCallsPerClockLook) return;
  calls_since_clock_ = 0;
  const uint64_t now = presenter_.NowMicros();
  if (now - last_pump_ < kPumpIntervalMicros) return;
  last_pump_ = now;
  presenter_.Pump();
  AskDeviceForButtons();
  SetTitle(captures_.EndNoteWhenDue(now));
  if (captures_.movie().failed()) SetTitle(captures_.StopMovie(now));
}

void WindowCore::SleepUntil(uint64_t micros) {
  calls_since_clock_ = kCallsPerClockLook;
  for (;;) {
    QuitOnSignal();
    if (presenter_.NowMicros() >= micros) return;
    presenter_.Sleep(micros);
  }
}

void WindowCore::WaitForInput(uint64_t micros) {
  if (!open_) return SleepUntil(micros);
  calls_since_clock_ = kCallsPerClockLook;
  for (;;) {
    QuitOnSignal();
    const uint64_t now = presenter_.NowMicros();
    SetTitle(captures_.EndNoteWhenDue(now));
    if (now >= micros) return;
    uint64_t slice = micros - now;
    if (buttons_.in_doubt()) slice = std::min(slice, kButtonDoubtMicros);
    // A note ends on time even while the shell waits for ever.
    if (captures_.note_until() > now) slice = std::min(slice, captures_.note_until() - now);
    if (presenter_.Wait(slice)) {
      AskDeviceForButtons();
      last_pump_ = presenter_.NowMicros();
      return;
    }
    if (AskDeviceForButtons()) return;
  }
}

// While the buttons are in doubt (button_tracking.h), the device itself is
// asked; true when that changed them.
bool WindowCore::AskDeviceForButtons() {
  if (!buttons_.in_doubt()) return false;
  const WindowPresenter::DeviceButtons device = presenter_.AskDevice();
  return buttons_.DeviceAsked(device.held, device.over_window, device.believed);
}

void WindowCore::DisplayChanged() {
  const int hz = presenter_.RefreshHz();
  frame_interval_ = 1'000'000 / uint64_t(hz > 1 ? hz : 60);
}

// The changed parts of the picture go to the output, scaled, and only they
// are sent to the screen.
void WindowCore::Present(const uint8_t* picture, std::span<const ChangedRect> changed,
                         const PointerImage& pointer) {
  if (!open_) return;
  for (const ChangedRect& r : changed)
    for (int y = r.y; y < r.y + r.height; ++y) {
      const std::size_t at = std::size_t(y) * kScreenWidth + std::size_t(r.x);
      std::memcpy(&picture_[at], picture + at, std::size_t(r.width));
      std::memcpy(&shown_[at], picture + at, std::size_t(r.width));
    }
  pointer_ = pointer;
  ShowFrame(changed);
  if (captures_.movie().recording()) captures_.movie().Show(Composed(), presenter_.NowMicros());
}

// Sends what changed of shown_, the pointer drawn or not as chosen now, and
// sets the cursor that goes with it as the picture is handed over.
void WindowCore::ShowFrame(std::span<const ChangedRect> changed) {
  // An output made afresh (the window was resized) holds nothing yet.
  if (!presenter_.OutputCurrent()) return Redraw();
  const PointerChoice choice = ChoosePointerNow();
  ChangedRect squares[2];
  const int moved = ShowPointer(choice.drawn, changed, squares);
  ChangedRect sent[kMaxSentRects];
  int count = 0;
  const auto scale = [&](const ChangedRect& r) {
    if (r.width <= 0 || (count > 0 && placement_.factor < 1)) return;
    sent[count++] = ScaleIntoTarget(shown_.data(), r, colours_, placement_, target_);
  };
  // Shrunk, the whole picture is written at once.
  for (const ChangedRect& r : changed) scale(r);
  for (int i = 0; i < moved; ++i) scale(squares[i]);
  if (count > 0 && DrawNoteBox()) sent[count++] = note_box_;
  if (count > 0) presenter_.Send(sent, count);
  SetCursor(choice.cursor);
}

// The arrow is the system's cursor where that shows it exactly (a cursor of
// the shape at the current factor, made when the shape or factor is new);
// elsewhere, or when none can be made, it is drawn.
PointerChoice WindowCore::ChoosePointerNow() {
  if (settings.input != nullptr && settings.input->Playing()) return {true, SystemCursor::kOrdinary};
  PointerChoice choice = ChoosePointer(
      pointer_, {placement_.factor, over_picture_ && over_window_ && presenter_.PointerOverWindow(),
                 presenter_.CursorAtOutputPixels(), positions_agree_});
  if (choice.cursor != SystemCursor::kArrow) return choice;
  const int factor = placement_.factor;
  if (!cursor_made_ || cursor_shape_ != pointer_.shape_id || cursor_factor_ != factor) {
    const std::vector<uint32_t> pixels = CursorPixels(pointer_, factor);
    // The hot spot in the middle of its picture pixel, where a warp puts
    // the system's pointer: there the cursor lies on the picture's pixels.
    cursor_made_ = !pixels.empty() && presenter_.MakeCursor(pixels.data(), kPointerSize * factor,
                                                            pointer_.hot_x * factor + factor / 2,
                                                            pointer_.hot_y * factor + factor / 2);
    cursor_shape_ = pointer_.shape_id;
    cursor_factor_ = factor;
    // A cursor already showing is the old one no more.
    if (cursor_ == SystemCursor::kArrow) cursor_ = SystemCursor::kNone;
  }
  return cursor_made_ ? choice : PointerChoice{true, SystemCursor::kNone};
}

void WindowCore::SetCursor(SystemCursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  presenter_.ShowCursor(cursor);
}

// Takes the pointer into shown_, drawn or not: where it was drawn is taken
// back to the picture, and it is drawn at its new place. Writes the squares
// of shown_ that changed and returns how many.
int WindowCore::ShowPointer(bool drawn, std::span<const ChangedRect> changed,
                            ChangedRect* squares) {
  PointerImage now = pointer_;
  now.visible = pointer_.visible && drawn;
  const ChangedRect was = PointerSquare(drawn_);
  // The picture redrawn under the pointer took it away there.
  const bool covered = std::any_of(changed.begin(), changed.end(), [&](const ChangedRect& r) {
    return was.width > 0 && r.x < was.x + was.width && was.x < r.x + r.width &&
           r.y < was.y + was.height && was.y < r.y + r.height;
  });
  if (!covered && SamePointerImage(now, drawn_)) return 0;
  int count = 0;
  if (was.width > 0) {
    for (int y = was.y; y < was.y + was.height; ++y) {
      const std::size_t at = std::size_t(y) * kScreenWidth + std::size_t(was.x);
      std::memcpy(&shown_[at], &picture_[at], std::size_t(was.width));
    }
    squares[count++] = was;
  }
  DrawPointerImage(now, shown_.data());
  if (const ChangedRect square = PointerSquare(now); square.width > 0) squares[count++] = square;
  drawn_ = now;
  return count;
}

// The picture with the pointer laid over it, as the user sees it.
const uint8_t* WindowCore::Composed() {
  std::memcpy(composed_.data(), picture_.data(), composed_.size());
  DrawPointerImage(pointer_, composed_.data());
  return composed_.data();
}

void WindowCore::Redraw() {
  if (!presenter_.OutputCurrent()) {
    if (!presenter_.MakeOutput(colours_)) {
      target_ = {};
      return;
    }
    target_ = presenter_.Target();
    placement_ = PlacePicture(target_.width, target_.height);
    // The pointer stays on its picture pixel when the picture moved.
    WindowShape shape{};
    presenter_.WindowSize(shape.width, shape.height);
    presenter_.ScreenSize(shape.screen_width, shape.screen_height);
    if (hold_.Placed(shape, presenter_.PointerOverWindow())) WarpSystemPointer();
    // The picture moved under a pointer the system cannot warp.
    if (!presenter_.CanWarp()) positions_agree_ = false;
    PlaceNoteBox();
  }
  // The factor may be new: the pointer is chosen for it.
  const PointerChoice choice = ChoosePointerNow();
  ChangedRect squares[2];
  ShowPointer(choice.drawn, {}, squares);
  for (int y = 0; y < target_.height; ++y)
    std::memset(target_.pixels + std::size_t(y) * target_.pitch, 0, std::size_t(target_.width) * 4);
  const ChangedRect whole{0, 0, kScreenWidth, kScreenHeight};
  ScaleIntoTarget(shown_.data(), whole, colours_, placement_, target_);
  DrawNoteBox();
  const ChangedRect all{0, 0, target_.width, target_.height};
  presenter_.Send(&all, 1);
  SetCursor(choice.cursor);
}

void WindowCore::WarpPointer(int x, int y) {
  pointer_x_ = x;
  pointer_y_ = y;
  // Where the system's pointer is not moved with ours, it is elsewhere
  // until the user moves.
  positions_agree_ = false;
  if (!open_ || !presenter_.PointerOverWindow()) return;
  WarpSystemPointer();
}

// The system pointer to the middle of the shell's pointer's picture pixel.
void WindowCore::WarpSystemPointer() {
  int ww = 0, wh = 0;
  presenter_.WindowSize(ww, wh);
  if (target_.width <= 0 || target_.height <= 0) return;
  const PicturePlacement& r = placement_;
  const double px = r.x + (pointer_x_ + 0.5) * r.width / kScreenWidth;
  const double py = r.y + (pointer_y_ + 0.5) * r.height / kScreenHeight;
  const int x = int(px * ww / target_.width), y = int(py * wh / target_.height);
  int screen_x = 0, screen_y = 0;
  presenter_.Warp(x, y, screen_x, screen_y);
  hold_.Warped(x, y, screen_x, screen_y);
  // Moved, it is on the shell's pointer's pixel, over the picture; the
  // report of the warp may come late or never.
  if (!presenter_.CanWarp()) return;
  positions_agree_ = true;
  over_picture_ = over_window_ = true;
}

// Window coordinates to a picture pixel, clamped to the picture; nothing
// while the window's change is still being reported.
void WindowCore::PointerAt(int x, int y) {
  // Any report, the user's or a change's, comes from over the window.
  SystemPointerOver(over_picture_, true);
  if (!hold_.UsersMove(x, y, window_x_, window_y_)) return;
  int ww = 0, wh = 0;
  presenter_.WindowSize(ww, wh);
  const int dw = target_.width, dh = target_.height;
  if (ww <= 0 || wh <= 0 || dw <= 0 || dh <= 0) return;
  const PicturePlacement& r = placement_;
  const double px = double(x) * dw / ww, py = double(y) * dh / wh;
  const int sx = int(std::floor((px - r.x) * kScreenWidth / r.width));
  const int sy = int(std::floor((py - r.y) * kScreenHeight / r.height));
  pointer_x_ = std::clamp(sx, 0, kScreenWidth - 1);
  pointer_y_ = std::clamp(sy, 0, kScreenHeight - 1);
  positions_agree_ = true;
  SystemPointerOver(sx == pointer_x_ && sy == pointer_y_, true);
  if (settings.input != nullptr) return settings.input->Moved(pointer_x_, pointer_y_);
  MouseDeviceMoved(pointer_x_, pointer_y_);
}

void WindowCore::PointerLeft() {
  SystemPointerOver(over_picture_, false);
}

// Onto the bars or off the window, the drawn arrow comes back at once, and
// the system's ordinary cursor shows; back over the picture, the arrow may
// be the cursor again.
void WindowCore::SystemPointerOver(bool picture, bool window) {
  if (picture == over_picture_ && window == over_window_) return;
  over_picture_ = picture;
  over_window_ = window;
  if (open_) ShowFrame({});
}

void WindowCore::ButtonPressed(uint8_t button) {
  buttons_.Pressed(button);
}

void WindowCore::ButtonReleased(uint8_t button) {
  buttons_.Released(button);
}

void WindowCore::FocusLost() {
  buttons_.FocusLost();
}

// The window manager may still move the window after the warp, as it puts
// a restored window back in its place: the warp follows it.
void WindowCore::WindowMoved(int x, int y) {
  window_x_ = x;
  window_y_ = y;
  if (hold_.Moved(presenter_.OutputCurrent())) WarpSystemPointer();
}

// Alt+Enter: drawn anew, and the pointer warped, once the window has its
// new size.
void WindowCore::AltEnter() {
  if (!open_) return;
  const bool full = presenter_.FullScreen();
  if (!full) {
    int w = 0, h = 0;
    presenter_.WindowSize(w, h);
    hold_.RememberWindowed(w, h);
  }
  hold_.Hold(full ? ChangeTo::kWindow : ChangeTo::kFullScreen);
  presenter_.SetFullScreen(!full);
}

void WindowCore::CtrlF5(bool shift) {
  if (!open_) return;
  const uint64_t now = presenter_.NowMicros();
  SetTitle(shift ? captures_.ToggleMovie(settings.pictures_folder, Composed(), now)
                 : captures_.SavePicture(settings.pictures_folder, Composed(), now));
}

void WindowCore::CtrlF6() {
  // A played session records in the process that runs its shell.
  const bool played = settings.input != nullptr && settings.input->Key(PlayerKey::kMark);
  if (!open_ || (!played && !Recording())) return;
  char text[24];
  std::snprintf(text, sizeof text, "%d", ++marks_made);
  if (!played) RecordMark(text);
  SetTitle(captures_.MarkNote(text, presenter_.NowMicros()));
}

void WindowCore::DeviceButtons(uint8_t held) {
  if (settings.input != nullptr) return settings.input->Buttons(held);
  MouseDeviceButtons(held);
}

void WindowCore::KeyForPlayer(PlayerKey key) {
  if (settings.input != nullptr) (void)settings.input->Key(key);
}

void WindowCore::ShowTitle(const char* title) {
  if (captures_.note_until() != 0 || captures_.movie().recording() || shown_title_ == title) return;
  SetTitle(title);
}

void ShowWindowTitle(const char* title) {
  static_cast<WindowCore&>(WindowHost()).ShowTitle(title);
}

// The title the captures give: a note goes to the title and, in full
// screen, where no title shows, into a box beside the picture or over it;
// the plain title or the movie's takes the box away.
void WindowCore::SetTitle(const char* title) {
  if (title == nullptr || !open_) return;
  presenter_.SetTitle(title);
  shown_title_ = title;
  const bool had_box = note_box_.width > 0;
  PlaceNoteBox();
  if (!presenter_.OutputCurrent() || (had_box && note_box_.width <= 0)) return Redraw();
  if (!DrawNoteBox()) return;
  presenter_.Send(&note_box_, 1);
}

void WindowCore::PlaceNoteBox() {
  note_box_ = {};
  if (captures_.note_until() == 0 || target_.width <= 0 || !presenter_.FullScreen()) return;
  note_box_ =
      ::PlaceNoteBox(target_.width, target_.height, placement_, std::strlen(captures_.NoteText()));
}

// Draws the box over what was drawn; false when there is none.
bool WindowCore::DrawNoteBox() {
  if (note_box_.width <= 0 || captures_.note_until() == 0) return false;
  ::DrawNoteBox(target_, note_box_, captures_.NoteText(), colours_.colour[15], colours_.colour[0]);
  return true;
}
