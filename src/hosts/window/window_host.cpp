// The real window, through SDL2; the only file that knows SDL.
#include "hosts/window/window_host.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "hosts/window/button_tracking.h"
#include "hosts/window/host_note.h"
#include "hosts/window/logo_icon.h"
#include "hosts/window/scaled_picture.h"
#include "hosts/window/window_captures.h"
#include "hosts/window/x_errors.h"
#include "platform/files/write_all.h"
#include "platform/graphics/display.h"
#include "platform/graphics/pixels.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "platform/seam/host_clock.h"
#include "platform/seam/program_end.h"
#include "script/recorder.h"

namespace {

// The desktop entry's StartupWMClass, so the desktop groups the window under it.
constexpr char kWindowClass[] = "rovos";
constexpr int kIconSize = 64;
// The mouse driver pumps on every call; the window is looked at this often,
// its clock read on one call in so many, and on the first after a sleep.
constexpr uint64_t kPumpIntervalMicros = 1000;
constexpr int kCallsPerClockLook = 8;
// No blocking call lasts longer than this, so a signal is acted on promptly.
constexpr uint64_t kLongestBlockMicros = 100'000;
// A display whose connection was lost ends the program as none at all does.
constexpr int kDisplayLost = 1;
// Reports of the pointer after a change of mode are the change's until the
// warp's own report, for so many reports at most.
constexpr int kMostReportsBeforeWarp = 4;
// The mode a change of the window goes to; a maximised window has any size.
enum class ChangeTo : uint8_t { kAnySize, kFullScreen, kWindow };
// The share of the screen's height left for a frame and panels nobody tells.
constexpr int kUnknownFrameShare = 10;
// While the buttons are in doubt the device is asked at least this often.
constexpr uint64_t kButtonDoubtMicros = 20'000;

// Set by the signal handlers, acted on by the host's own calls.
std::atomic<int> pending_signal{0};
std::atomic<bool> display_open{false};

void OnSignal(int sig) {
  pending_signal.store(sig);
  // Without a window nobody may be polling the host: end right here, with only
  // async-signal-safe calls.
  if (!display_open.load()) {
    // Nothing more can be done about a console that fails now.
    (void)WriteAll(STDOUT_FILENO, "\n");
    _exit(128 + sig);
  }
}

uint64_t MonotonicMicros() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1'000'000 + uint64_t(ts.tv_nsec) / 1000;
}

WindowSettings settings;

// Whether SDL opened only its invisible offscreen or dummy display, which it
// falls back to without a real one: unless the user asked for it, that is no display.
bool InvisibleDisplayNotAskedFor() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return std::getenv("SDL_VIDEODRIVER") == nullptr && driver != nullptr &&
         (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// SDL's own account of what failed, or a word for none.
const char* SdlError() {
  const char* error = SDL_GetError();
  return error != nullptr && error[0] != '\0' ? error : "no reason given";
}

// Without XDG_RUNTIME_DIR no Wayland compositor can be reached, and trying
// prints libwayland's own complaint ahead of ours: SDL is kept from trying,
// unless the user chose the drivers.
void SkipUnreachableWayland() {
  if (std::getenv("SDL_VIDEODRIVER") != nullptr) return;
  const char* socket = std::getenv("WAYLAND_DISPLAY");
  if (socket != nullptr && socket[0] == '/') return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat folder;
  if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &folder) == 0 &&
      S_ISDIR(folder.st_mode))
    return;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
}

// The value of a variable naming a display, or null when it names none.
const char* DisplayVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// Why no window opens, in one line beside the graphics error: a terminal
// with no display tells nothing else. error is SDL's reason, told only for
// drivers the user chose: for its own choice SDL names none.
void TellNoDisplay(const char* error) {
  if (std::getenv("SDL_VIDEODRIVER") != nullptr) {
    std::fprintf(stderr, "rovos: no display: %s\n", error != nullptr ? error : "no reason given");
    return;
  }
  const char* x11 = DisplayVariable("DISPLAY");
  const char* wayland = DisplayVariable("WAYLAND_DISPLAY");
  if (x11 == nullptr && wayland == nullptr) {
    std::fprintf(stderr, "rovos: no display found: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
    return;
  }
  std::fprintf(stderr, "rovos: cannot open the display at %s%s%s%s%s\n", x11 ? "DISPLAY=" : "",
               x11 ? x11 : "", x11 && wayland ? " or " : "", wayland ? "WAYLAND_DISPLAY=" : "",
               wayland ? wayland : "");
}

class SdlHost final : public Host {
 public:
  SdlHost() {
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a blocking sleep or wait returns early to look at the flag.
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // The animations sleep a millisecond at a time; the kernel's usual 50 us
    // of slack on each wake-up would slow them down by a twentieth.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  }

  bool OpenDisplay() override {
    if (OpenWindow()) return true;
    // Without a window the shell's end is no part of the session: a replay,
    // which always has its picture, could never end the same way.
    if (!window_was_open_) FinishRecording(std::nullopt);
    return false;
  }

  bool OpenWindow() {
    if (window_ != nullptr) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SkipUnreachableWayland();
    // The window's own surface, written by us and copied to the screen by the
    // window system: a changed rectangle costs its own pixels, and no GPU
    // driver is loaded (no OpenGL probe). SDL_FRAMEBUFFER_ACCELERATION=1 in
    // the environment puts SDL's accelerated renderer beneath it instead.
    // Where the window system has no such surface (Wayland), SDL's renderer
    // takes the changed rectangles in a streaming texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SDL takes the window's class only from these; a user's own wins.
    setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
    // Before SDL's video: SDL keeps the handler it finds and puts it back
    // before it closes its connections, where the error shows.
    PassOverWakeupsOfAGoneWindow();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      TellNoDisplay(SdlError());
      return false;
    }
    if (InvisibleDisplayNotAskedFor()) {
      Close();
      TellNoDisplay(nullptr);
      return false;
    }
    window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth, kScreenHeight,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
      std::fprintf(stderr, "rovos: the window system gives no window: %s\n", SdlError());
      Close();
      return false;
    }
    if (!TakeWindowOutput()) {
      std::fprintf(stderr, "rovos: the window system gives no picture: %s\n", SdlError());
      Close();
      return false;
    }
    SetIcon();
    FitWindowToScreen(false);
    if (settings.fullscreen) {
      HoldPointerThroughChange(ChangeTo::kFullScreen);
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    SDL_ShowWindow(window_);
    // The window manager has told its frame by now; SDL reads it from the events.
    SDL_PumpEvents();
    if (!settings.fullscreen) FitWindowToScreen(true);
    SDL_GetWindowPosition(window_, &reported_window_x_, &reported_window_y_);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();
    UpdateFrameInterval();
    buttons_.Reset();
    last_pump_ = 0;
    calls_since_clock_ = kCallsPerClockLook;
    display_open.store(true);
    window_was_open_ = true;
    Redraw();
    return true;
  }

  void CloseDisplay() override {
    Close();
    // A signal that came while the window was going away.
    QuitOnSignal();
  }

  void PumpInput() override {
    QuitOnSignal();
    if (window_ == nullptr) return;
    // Reading the clock is most of what a poll costs.
    if (++calls_since_clock_ < kCallsPerClockLook) return;
    calls_since_clock_ = 0;
    uint64_t now = MonotonicMicros();
    if (now - last_pump_ < kPumpIntervalMicros) return;
    last_pump_ = now;
    DrainEvents();
    SetTitle(captures_.EndNoteWhenDue(now));
    if (captures_.movie().failed()) SetTitle(captures_.StopMovie(now));
  }

  void WarpPointer(int x, int y) override {
    pointer_x_ = x;
    pointer_y_ = y;
    if (window_ == nullptr || SDL_GetMouseFocus() != window_) return;
    WarpSystemPointer();
  }

  void Present(const uint8_t* picture, std::span<const ChangedRect> changed) override {
    if (window_ == nullptr) return;
    Show(picture, changed);
    if (captures_.movie().recording()) captures_.movie().Show(picture, MonotonicMicros());
  }

  uint64_t FrameIntervalMicros() override { return frame_interval_; }

  uint64_t NowMicros() override { return MonotonicMicros(); }

  HostClock LocalClock() override {
    // The shell asks on every pass of its loop. The coarse clock costs a
    // fifth of the fine one, and its few milliseconds are finer than the 55 ms
    // tick the shell was written for; the calendar is worked out once a second.
    timespec ts;
    clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    if (ts.tv_sec != calendar_second_) {
      tm t = {};
      localtime_r(&ts.tv_sec, &t);
      calendar_ = ClockFromCalendar(t, 0);
      calendar_second_ = ts.tv_sec;
    }
    HostClock clock = calendar_;
    clock.hundredths = uint16_t(ts.tv_nsec / 10'000'000);
    return clock;
  }

  void SleepUntil(uint64_t micros) override {
    calls_since_clock_ = kCallsPerClockLook;
    for (;;) {
      QuitOnSignal();
      uint64_t now = MonotonicMicros();
      if (now >= micros) return;
      uint64_t until = std::min(micros, now + kLongestBlockMicros);
      timespec ts{time_t(until / 1'000'000), long(until % 1'000'000) * 1000};
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
    }
  }

  void WaitForInput(uint64_t micros) override {
    if (window_ == nullptr) return SleepUntil(micros);
    calls_since_clock_ = kCallsPerClockLook;
    for (;;) {
      QuitOnSignal();
      uint64_t now = MonotonicMicros();
      SetTitle(captures_.EndNoteWhenDue(now));
      if (now >= micros) return;
      uint64_t slice =
          std::min(micros - now, buttons_.in_doubt() ? kButtonDoubtMicros : kLongestBlockMicros);
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, int((slice + 999) / 1000)) == 1) {
        HandleEvent(event);
        DrainEvents();
        last_pump_ = MonotonicMicros();
        return;
      }
      if (AskDeviceForButtons()) return;
    }
  }

  bool ConsoleWrite(std::string_view text) override {
    if (WriteAll(STDOUT_FILENO, text) < text.size()) {
      if (errno == 0) errno = ENOSPC;
      return false;
    }
    QuitOnSignal();
    return true;
  }

  [[noreturn]] void Exit(int code) override {
    Close();
    if (!window_was_open_ && settings.before_exit_without_window != nullptr)
      settings.before_exit_without_window(code);
    std::exit(code);
  }

 private:
  // The changed parts of the picture go to the window's surface, scaled,
  // and only they are sent to the screen.
  void Show(const uint8_t* picture, std::span<const ChangedRect> changed) {
    for (const ChangedRect& r : changed)
      for (int y = r.y; y < r.y + r.height; ++y)
        std::memcpy(&picture_[y * kScreenWidth + r.x], picture + y * kScreenWidth + r.x,
                    std::size_t(r.width));
    // A surface made afresh (the window was resized) holds nothing yet.
    if (!OutputUnchanged()) return Redraw();
    SDL_Rect sent[kMaxChangedRects + 1];
    int count = 0;
    for (const ChangedRect& r : changed) {
      const ChangedRect out = ScaleIntoTarget(picture_.data(), r, colours_, placement_, Target());
      sent[count++] = SDL_Rect{out.x, out.y, out.width, out.height};
      // Shrunk, the whole picture was written at once.
      if (placement_.factor < 1) break;
    }
    if (count > 0 && DrawNoteBox()) sent[count++] = ToSdl(note_box_);
    SendToScreen(sent, count);
  }

  static SDL_Rect ToSdl(const ChangedRect& r) { return {r.x, r.y, r.width, r.height}; }

  // A target of our own pixels: the surface itself when it has 32 bits a
  // pixel, otherwise a copy in 32 bits that is converted as it is sent.
  PixelTarget Target() {
    SDL_Surface* s = staging_ != nullptr ? staging_ : surface_;
    return {static_cast<uint8_t*>(s->pixels), s->pitch, s->w, s->h};
  }

  void SendToScreen(SDL_Rect* rects, int count) {
    if (texture_ != nullptr) {
      for (int i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        SDL_UpdateTexture(texture_, &r,
                          static_cast<uint8_t*>(staging_->pixels) + r.y * staging_->pitch + r.x * 4,
                          staging_->pitch);
      }
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_RenderPresent(renderer_);
      return;
    }
    if (staging_ != nullptr)
      for (int i = 0; i < count; ++i) SDL_BlitSurface(staging_, &rects[i], surface_, &rects[i]);
    SDL_UpdateWindowSurfaceRects(window_, rects, count);
  }

  // The window's own surface where the window system gives one, else SDL's
  // renderer; false, with SDL's error, when neither can be had.
  bool TakeWindowOutput() {
    if (SDL_GetWindowSurface(window_) != nullptr) return true;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    return renderer_ != nullptr;
  }

  // The size of the window's pixels as the output has them now.
  bool OutputSize(int& w, int& h) {
    if (renderer_ != nullptr) return SDL_GetRendererOutputSize(renderer_, &w, &h) == 0;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    w = surface->w;
    h = surface->h;
    return true;
  }

  // Whether what was last drawn on is still the window's output.
  bool OutputUnchanged() {
    if (renderer_ != nullptr) {
      int w = 0, h = 0;
      return texture_ != nullptr && OutputSize(w, h) && w == drawn_w_ && h == drawn_h_;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    return surface != nullptr && surface == surface_ && surface->w == drawn_w_ &&
           surface->h == drawn_h_;
  }

  void SetIcon() {
    std::vector<uint32_t> icon = LogoIcon(kIconSize);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.data(), kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
  }

  // The title the captures give: a note goes to the title and, in full
  // screen, where no title shows, into a box the host draws beside the
  // picture or over it; the plain title or the movie's takes the box away.
  void SetTitle(const char* title) {
    if (title == nullptr || window_ == nullptr) return;
    SDL_SetWindowTitle(window_, title);
    const bool had_box = note_box_.width > 0;
    PlaceNoteBox();
    if (!OutputUnchanged() || (had_box && note_box_.width <= 0)) return Redraw();
    if (!DrawNoteBox()) return;
    SDL_Rect box = ToSdl(note_box_);
    SendToScreen(&box, 1);
  }

  void PlaceNoteBox() {
    note_box_ = {};
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (!full || captures_.note_until() == 0 || drawn_w_ <= 0) return;
    note_box_ = ::PlaceNoteBox(drawn_w_, drawn_h_, placement_, std::strlen(captures_.NoteText()));
  }

  // Draws the box over what was drawn; false when there is none.
  bool DrawNoteBox() {
    if (note_box_.width <= 0 || captures_.note_until() == 0) return false;
    ::DrawNoteBox(Target(), note_box_, captures_.NoteText(), colours_.colour[15],
                  colours_.colour[0]);
    return true;
  }

  // Sizes the window to the factor asked for, or to the largest whole factor
  // of the picture that fits the usable screen area with the window's frame,
  // counted in the screen's own pixels; a factor asked for that does not fit
  // gives the largest that does. Called again once the window shows, when
  // the frame is known; told is whether to say so then. The window manager
  // is told the smallest size, one whole picture.
  void FitWindowToScreen(bool told) {
    int ww, wh, dw, dh;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetWindowSizeInPixels(window_, &dw, &dh);
    double density = (ww > 0 && dw > 0) ? double(dw) / ww : 1.0;
    const auto in_window_units = [density](int pixels) { return int(std::ceil(pixels / density)); };
    SDL_SetWindowMinimumSize(window_, in_window_units(kScreenWidth),
                             in_window_units(kScreenHeight));
    SDL_Rect usable;
    int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    // Where the frame is not told (Wayland, which tells no panels either),
    // a tenth of the screen is left for them.
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 && told)
      top = usable.h / kUnknownFrameShare;
    const int room_w = usable.w - left - right, room_h = usable.h - top - bottom;
    const int fits = std::max(
        std::min(int(room_w * density) / kScreenWidth, int(room_h * density) / kScreenHeight), 1);
    int factor = settings.scale > 0 ? settings.scale : fits;
    if (factor > fits) {
      if (told)
        std::fprintf(stderr,
                     "rovos: --scale %d does not fit the screen; the window is the "
                     "largest that does, --scale %d\n",
                     factor, fits);
      factor = fits;
    }
    const int w = in_window_units(kScreenWidth * factor),
              h = in_window_units(kScreenHeight * factor);
    if (told && w == ww && h == wh) return;
    SDL_SetWindowSize(window_, w, h);
    SDL_SetWindowPosition(window_, usable.x + left + (room_w - w) / 2,
                          usable.y + top + (room_h - h) / 2);
  }

  void UpdateFrameInterval() {
    SDL_DisplayMode mode;
    int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    int hz = (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
                 ? mode.refresh_rate
                 : 60;
    frame_interval_ = 1'000'000 / uint64_t(hz);
  }

  // Shows the last picture again, letterboxed in black, on a surface that
  // may be new.
  void Redraw() {
    int w = 0, h = 0;
    if (!OutputSize(w, h) || w <= 0 || h <= 0) return;
    if (!OutputUnchanged() && !UseOutput(w, h)) return;
    SDL_FillRect(staging_ != nullptr ? staging_ : surface_, nullptr, 0);
    const ChangedRect whole{0, 0, kScreenWidth, kScreenHeight};
    ScaleIntoTarget(picture_.data(), whole, colours_, placement_, Target());
    DrawNoteBox();
    SDL_Rect all{0, 0, drawn_w_, drawn_h_};
    SendToScreen(&all, 1);
  }

  // Takes the window's output of w x h pixels as the one drawn on; the
  // pointer stays on its picture pixel when the picture moved.
  bool UseOutput(int w, int h) {
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    staging_ = nullptr;
    texture_ = nullptr;
    surface_ = renderer_ != nullptr ? nullptr : SDL_GetWindowSurface(window_);
    if (renderer_ == nullptr && surface_ == nullptr) return false;
    if (renderer_ != nullptr) {
      texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
      if (texture_ == nullptr) return false;
    }
    if (renderer_ != nullptr || surface_->format->BytesPerPixel != 4) {
      staging_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888);
      if (staging_ == nullptr) return false;
    }
    drawn_w_ = w;
    drawn_h_ = h;
    placement_ = PlacePicture(w, h);
    const SDL_PixelFormat* format = staging_ != nullptr ? staging_->format : surface_->format;
    // The surface's own layout of a pixel, whatever the window system chose.
    for (int i = 0; i < 16; ++i)
      colours_.colour[i] = SDL_MapRGB(format, uint8_t(Palette[i] >> 16), uint8_t(Palette[i] >> 8),
                                      uint8_t(Palette[i]));
    KeepPointerOnItsPixel();
    PlaceNoteBox();
    return true;
  }

  // Everything that arrived goes to the driver, which spaces the button
  // changes for the shell's polls.
  void DrainEvents() {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
      HandleEvent(event);
    AskDeviceForButtons();
  }

  static uint8_t HeldIn(uint32_t sdl_mask) {
    return uint8_t((sdl_mask & SDL_BUTTON_LMASK ? kLeftButton : 0) |
                   (sdl_mask & SDL_BUTTON_RMASK ? kRightButton : 0));
  }

  // While the buttons are in doubt (button_tracking.h), the device itself is
  // asked; true when that changed them.
  bool AskDeviceForButtons() {
    if (!buttons_.in_doubt()) return false;
    int gx, gy, wx, wy, ww, wh;
    const uint8_t device = HeldIn(SDL_GetGlobalMouseState(&gx, &gy));
    SDL_GetWindowPosition(window_, &wx, &wy);
    SDL_GetWindowSize(window_, &ww, &wh);
    const bool over_window = gx >= wx && gy >= wy && gx < wx + ww && gy < wy + wh &&
                             (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN);
    return buttons_.DeviceAsked(device, over_window, HeldIn(SDL_GetMouseState(nullptr, nullptr)));
  }

  // Window coordinates to a picture pixel, clamped to the picture; nothing
  // while the window's change is still being reported.
  void ReportPointer(int x, int y) {
    if (!UsersMove(x, y)) return;
    int ww, wh;
    SDL_GetWindowSize(window_, &ww, &wh);
    const int dw = drawn_w_, dh = drawn_h_;
    if (ww <= 0 || wh <= 0 || dw <= 0 || dh <= 0) return;
    const PicturePlacement& r = placement_;
    double px = double(x) * dw / ww, py = double(y) * dh / wh;
    int sx = int(std::floor((px - r.x) * kScreenWidth / r.width));
    int sy = int(std::floor((py - r.y) * kScreenHeight / r.height));
    pointer_x_ = std::clamp(sx, 0, kScreenWidth - 1);
    pointer_y_ = std::clamp(sy, 0, kScreenHeight - 1);
    MouseDeviceMoved(pointer_x_, pointer_y_);
  }

  // The system pointer to the middle of the shell's pointer's picture pixel.
  void WarpSystemPointer() {
    int ww, wh;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (drawn_w_ <= 0 || drawn_h_ <= 0) return;
    const PicturePlacement& r = placement_;
    double px = r.x + (pointer_x_ + 0.5) * r.width / kScreenWidth;
    double py = r.y + (pointer_y_ + 0.5) * r.height / kScreenHeight;
    const int x = int(px * ww / drawn_w_), y = int(py * wh / drawn_h_);
    int wx, wy;
    SDL_GetWindowPosition(window_, &wx, &wy);
    held_.warped_x = x;
    held_.warped_y = y;
    held_.warped_screen_x = wx + x;
    held_.warped_screen_y = wy + y;
    SDL_WarpMouseInWindow(window_, x, y);
  }

  // A change of mode (Alt+Enter, --fullscreen, maximised and back) is to
  // keep the pointer on its picture pixel wherever the system pointer is.
  void HoldPointerThroughChange(ChangeTo to) {
    held_ = {};
    held_.through_change = true;
    held_.to = to;
  }

  // Whether the window has the size of the mode the change goes to. Back
  // from full screen the window system may tell the window at its new place
  // with the old size first; the picture placed on that is no place to warp to.
  bool InNewMode() {
    if (held_.to == ChangeTo::kAnySize) return true;
    int ww, wh;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) != 0)
      return true;
    const bool screen_sized = ww == screen.w && wh == screen.h;
    if (held_.to == ChangeTo::kFullScreen) return screen_sized;
    return !screen_sized || (ww == windowed_w_ && wh == windowed_h_);
  }

  // The change has placed the picture anew. On X11 the system pointer goes
  // to the shell's pointer in the new placement, and the window system's
  // reports of it before the warp's own are the change's, no move of the
  // user's. A resize warps only a pointer over the window, which it is not
  // while the user drags the window's border. A Wayland client cannot move
  // the pointer, and the compositor reports none for a still one: there the
  // shell's pointer stays until the user moves, then goes to where the
  // pointer is.
  // A placement not yet of the new mode keeps the hold for the next one, and
  // a placement after the warp warps again.
  void KeepPointerOnItsPixel() {
    HeldPointer& h = held_;
    const bool held = h.through_change || h.warp_pending;
    if (!CanWarp() || (!held && SDL_GetMouseFocus() != window_)) {
      held_ = {};
      return;
    }
    if (h.through_change && !InNewMode()) return;
    h.through_change = false;
    h.reports_ignored = 0;
    h.warp_seen = false;
    WarpSystemPointer();
    h.warp_pending = true;
  }

  static bool OnWayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "wayland") == 0;
  }

  // Whether the window system has ended the connection: on Wayland the
  // connection holds the error that ended it. X11 ends the program itself.
  bool DisplayLost() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window_ != nullptr && SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_WAYLAND && info.info.wl.display != nullptr)
      return wl_display_get_error(info.info.wl.display) != 0;
    return false;
  }

  static bool CanWarp() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "x11") == 0;
  }

  // Whether a report of the pointer at window (x, y) is the user's own move.
  // While a change is held, the window system repeats the last position for
  // a still pointer under the changed window: never a move. Until the warp's
  // own report the other reports are the change's too, told against a window
  // place the window system has not settled; so is every report of the
  // pointer where the warp put it, in the window or on the screen, wherever
  // the window has moved. After the warp's report, the first elsewhere is
  // the user's. A change refused may bring no placement nor warp: a few
  // reports on, the pointer is the user's again.
  bool UsersMove(int x, int y) {
    HeldPointer& h = held_;
    const bool held = (h.through_change && CanWarp()) || h.warp_pending;
    if (held && x == users_x_ && y == users_y_) return false;
    if (h.warp_pending) {
      const int sx = reported_window_x_ + x, sy = reported_window_y_ + y;
      const bool at_warp =
          (std::abs(x - h.warped_x) <= 1 && std::abs(y - h.warped_y) <= 1) ||
          (std::abs(sx - h.warped_screen_x) <= 1 && std::abs(sy - h.warped_screen_y) <= 1);
      if (at_warp) {
        // Where the pointer now rests, repeated when the window changes again.
        h.warp_seen = true;
        users_x_ = x;
        users_y_ = y;
        return false;
      }
      if (!h.warp_seen && ++h.reports_ignored <= kMostReportsBeforeWarp) return false;
      held_ = {};
    } else if (held && ++h.reports_ignored <= kMostReportsBeforeWarp) {
      return false;
    } else if (held) {
      held_ = {};
    }
    users_x_ = x;
    users_y_ = y;
    return true;
  }

  // The window manager may still move the window after the warp, as it
  // puts a restored window back in its place: the warp follows it.
  void FollowMovedWindow() {
    // A new size to come warps once it is drawn.
    if (!held_.warp_pending || !OutputUnchanged()) return;
    held_.warp_seen = false;
    held_.reports_ignored = 0;
    WarpSystemPointer();
  }

  static uint8_t ButtonBit(uint8_t sdl_button) {
    if (sdl_button == SDL_BUTTON_LEFT) return kLeftButton;
    if (sdl_button == SDL_BUTTON_RIGHT) return kRightButton;
    return 0;
  }

  void HandleEvent(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        // SDL tells a lost connection to the display as a request to quit.
        if (DisplayLost()) {
          std::fprintf(stderr, "rovos: the display's connection was lost\n");
          Quit(kDisplayLost);
        }
        Quit(0);
      case SDL_MOUSEMOTION:
        ReportPointer(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
        ReportPointer(e.button.x, e.button.y);
        buttons_.Pressed(ButtonBit(e.button.button));
        break;
      case SDL_MOUSEBUTTONUP:
        ReportPointer(e.button.x, e.button.y);
        buttons_.Released(ButtonBit(e.button.button));
        break;
      case SDL_KEYDOWN:
        if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
            (e.key.keysym.mod & KMOD_ALT) && !e.key.repeat) {
          const uint32_t flags = SDL_GetWindowFlags(window_);
          const bool full = flags & SDL_WINDOW_FULLSCREEN_DESKTOP;
          // Drawn anew, and the pointer warped, once the window has its new size.
          if (!full) SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
          HoldPointerThroughChange(full ? ChangeTo::kWindow : ChangeTo::kFullScreen);
          // On Wayland, SDL 2.26 with its drawn frame (libdecor) sizes a
          // window going from full screen straight back to maximised without
          // its title bar, and the compositor ends the connection for it. So
          // the window leaves full screen unmaximised, unseen, and is
          // maximised again once it is a window.
          if (full && (flags & SDL_WINDOW_MAXIMIZED) && OnWayland()) {
            SDL_RestoreWindow(window_);
            maximize_when_windowed_ = true;
          }
          SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        if (e.key.keysym.sym == SDLK_F5 && (e.key.keysym.mod & KMOD_CTRL) && !e.key.repeat) {
          const uint64_t now = MonotonicMicros();
          SetTitle((e.key.keysym.mod & KMOD_SHIFT)
                       ? captures_.ToggleMovie(settings.pictures_folder, picture_.data(), now)
                       : captures_.SavePicture(settings.pictures_folder, picture_.data(), now));
        }
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            Quit(0);
          case SDL_WINDOWEVENT_FOCUS_LOST:
            // No wait-for-release loop may hang on a button let go elsewhere.
            buttons_.FocusLost();
            break;
          case SDL_WINDOWEVENT_MAXIMIZED:
            maximized_ = true;
            HoldPointerThroughChange(ChangeTo::kAnySize);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            // Restored from a maximised window, or from the taskbar.
            if (maximized_) HoldPointerThroughChange(ChangeTo::kAnySize);
            maximized_ = false;
            buttons_.Doubt();
            break;
          case SDL_WINDOWEVENT_HIDDEN:
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_ENTER:
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            buttons_.Doubt();
            break;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            UpdateFrameInterval();
            Redraw();
            break;
          case SDL_WINDOWEVENT_MOVED:
            reported_window_x_ = e.window.data1;
            reported_window_y_ = e.window.data2;
            FollowMovedWindow();
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (maximize_when_windowed_ &&
                !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)) {
              maximize_when_windowed_ = false;
              maximized_ = true;
              SDL_MaximizeWindow(window_);
            }
            Redraw();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            Redraw();
            break;
        }
        break;
    }
  }

  void Close() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    display_open.store(false);
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    staging_ = nullptr;
    surface_ = nullptr;
    drawn_w_ = drawn_h_ = 0;
    window_ = nullptr;
    SDL_Quit();
  }

  // A signal that came is acted on at the host's next call.
  void QuitOnSignal() {
    if (const int sig = pending_signal.load(); sig != 0) Quit(128 + sig);
  }

  // The window was closed or a signal came: the line end keeps a shell prompt
  // off the start message.
  [[noreturn]] void Quit(int code) {
    FinishProgram(std::nullopt);
    Close();
    // Nothing more can be done about a console that fails now.
    (void)WriteAll(STDOUT_FILENO, "\n");
    std::exit(code);
  }

  SDL_Window* window_ = nullptr;
  // The window's surface as last drawn on, its size, and where the picture lies on it.
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* staging_ = nullptr;
  // Where the window system has no surface: the renderer, and its texture
  // the staging copy's changed parts go to.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int drawn_w_ = 0, drawn_h_ = 0;
  PicturePlacement placement_{};
  PixelPalette colours_{};
  // The picture as shown, for Ctrl+F5 and for drawing it again.
  std::vector<uint8_t> picture_ = std::vector<uint8_t>(kScreenWidth * kScreenHeight, 0);
  // The shell's pointer as last told or reported, and how it is held
  // through a change of the window.
  int pointer_x_ = kScreenWidth / 2, pointer_y_ = kScreenHeight / 2;
  struct HeldPointer {
    bool through_change = false;  // a change of mode is under way
    ChangeTo to = ChangeTo::kAnySize;
    bool warp_pending = false;  // the pointer was warped after it
    bool warp_seen = false;     // and the warp's own report has come
    int reports_ignored = 0;
    int warped_x = 0, warped_y = 0;                // where the warp put it, in the window
    int warped_screen_x = 0, warped_screen_y = 0;  // and on the screen
  } held_;
  // The last report taken for the user's, in the window.
  int users_x_ = -1, users_y_ = -1;
  // The window's size before it went full screen.
  int windowed_w_ = 0, windowed_h_ = 0;
  // Where the window was as the events come: a report of the pointer is
  // relative to the window as it was then, not as it is now.
  int reported_window_x_ = 0, reported_window_y_ = 0;
  ButtonTracking buttons_{MouseDeviceButtons};
  uint64_t last_pump_ = 0;
  int calls_since_clock_ = 0;
  time_t calendar_second_ = -1;
  HostClock calendar_{};
  bool window_was_open_ = false;
  bool maximized_ = false;
  // Left full screen unmaximised, to be maximised again (OnWayland).
  bool maximize_when_windowed_ = false;
  ChangedRect note_box_{};  // in full screen while a note shows; else empty
  uint64_t frame_interval_ = 1'000'000 / 60;
  WindowCaptures captures_;
};

}  // namespace

void ConfigureWindowHost(const WindowSettings& window_settings) {
  settings = window_settings;
}

Host& WindowHost() {
  static SdlHost host;
  return host;
}
