// The real window, through SDL2; the only file that knows SDL.
#include "hosts/window/window_host.h"

#include <SDL.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "hosts/window/button_tracking.h"
#include "hosts/window/logo_icon.h"
#include "hosts/window/scaled_picture.h"
#include "hosts/window/window_captures.h"
#include "platform/graphics/display.h"
#include "platform/graphics/pixels.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "platform/seam/host_clock.h"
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
    ssize_t ignored = write(STDOUT_FILENO, "\n", 1);
    (void)ignored;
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
    if (window_ != nullptr) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's own surface, written by us and copied to the screen by the
    // window system: a changed rectangle costs its own pixels, and no GPU
    // driver is loaded (no OpenGL probe). SDL_FRAMEBUFFER_ACCELERATION=1 in
    // the environment puts SDL's accelerated renderer beneath it instead.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SDL takes the window's class only from these; a user's own wins.
    setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (InvisibleDisplayNotAskedFor()) {
      Close();
      return false;
    }
    window_ = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth, kScreenHeight,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
      Close();
      return false;
    }
    SetIcon();
    FitWindowToScreen();
    if (settings.fullscreen) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(window_);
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
    if (window_ == nullptr || SDL_GetMouseFocus() != window_) return;
    int ww, wh;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (drawn_w_ <= 0 || drawn_h_ <= 0) return;
    const PicturePlacement& r = placement_;
    // The middle of the picture pixel, back in window coordinates.
    double px = r.x + (x + 0.5) * r.width / kScreenWidth;
    double py = r.y + (y + 0.5) * r.height / kScreenHeight;
    SDL_WarpMouseInWindow(window_, int(px * ww / drawn_w_), int(py * wh / drawn_h_));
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
    if (Report(buttons_.LookBegins())) return;
    for (;;) {
      QuitOnSignal();
      uint64_t now = MonotonicMicros();
      SetTitle(captures_.EndNoteWhenDue(now));
      if (now >= micros) return;
      uint64_t slice =
          std::min(micros - now, buttons_.in_doubt() ? kButtonDoubtMicros : kLongestBlockMicros);
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, int((slice + 999) / 1000)) == 1) {
        const uint8_t held = buttons_.held();
        HandleEvent(event);
        if (buttons_.held() == held) DrainEvents();
        last_pump_ = MonotonicMicros();
        return;
      }
      if (AskDeviceForButtons()) return;
    }
  }

  bool ConsoleWrite(std::string_view text) override {
    while (!text.empty()) {
      ssize_t n = write(STDOUT_FILENO, text.data(), text.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) {
        errno = ENOSPC;
        return false;
      }
      text.remove_prefix(size_t(n));
    }
    QuitOnSignal();
    return true;
  }

  [[noreturn]] void Exit(int code) override {
    FinishRecording(code);
    captures_.StopMovie(MonotonicMicros());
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
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    // A surface made afresh (the window was resized) holds nothing yet.
    if (surface == nullptr || surface != surface_ || surface->w != drawn_w_ ||
        surface->h != drawn_h_)
      return Redraw();
    SDL_Rect sent[kMaxChangedRects];
    int count = 0;
    for (const ChangedRect& r : changed) {
      const ChangedRect out = ScaleIntoTarget(picture_.data(), r, colours_, placement_, Target());
      sent[count++] = SDL_Rect{out.x, out.y, out.width, out.height};
      // Shrunk, the whole picture was written at once.
      if (placement_.factor < 1) break;
    }
    SendToScreen(sent, count);
  }

  // A target of our own pixels: the surface itself when it has 32 bits a
  // pixel, otherwise a copy in 32 bits that is converted as it is sent.
  PixelTarget Target() {
    SDL_Surface* s = staging_ != nullptr ? staging_ : surface_;
    return {static_cast<uint8_t*>(s->pixels), s->pitch, s->w, s->h};
  }

  void SendToScreen(SDL_Rect* rects, int count) {
    if (staging_ != nullptr)
      for (int i = 0; i < count; ++i) SDL_BlitSurface(staging_, &rects[i], surface_, &rects[i]);
    SDL_UpdateWindowSurfaceRects(window_, rects, count);
  }

  void SetIcon() {
    std::vector<uint32_t> icon = LogoIcon(kIconSize);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.data(), kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
  }

  void SetTitle(const char* title) {
    if (title != nullptr && window_ != nullptr) SDL_SetWindowTitle(window_, title);
  }

  // Sizes the window to the factor asked for, or to the largest whole factor
  // of the picture that fits the usable screen area, counted in the screen's
  // own pixels.
  void FitWindowToScreen() {
    int ww, wh, dw, dh;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetWindowSizeInPixels(window_, &dw, &dh);
    double density = (ww > 0 && dw > 0) ? double(dw) / ww : 1.0;
    SDL_Rect usable;
    int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
    int factor =
        std::min(int(usable.w * density) / kScreenWidth, int(usable.h * density) / kScreenHeight);
    factor = settings.scale > 0 ? settings.scale : std::max(factor, 1);
    SDL_SetWindowSize(window_, int(std::ceil(kScreenWidth * factor / density)),
                      int(std::ceil(kScreenHeight * factor / density)));
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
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
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) return;
    if (surface != surface_ || surface->w != drawn_w_ || surface->h != drawn_h_)
      UseSurface(surface);
    SDL_FillRect(staging_ != nullptr ? staging_ : surface_, nullptr, 0);
    const ChangedRect whole{0, 0, kScreenWidth, kScreenHeight};
    ScaleIntoTarget(picture_.data(), whole, colours_, placement_, Target());
    SDL_Rect all{0, 0, drawn_w_, drawn_h_};
    SendToScreen(&all, 1);
  }

  void UseSurface(SDL_Surface* surface) {
    surface_ = surface;
    drawn_w_ = surface->w;
    drawn_h_ = surface->h;
    placement_ = PlacePicture(drawn_w_, drawn_h_);
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    staging_ = nullptr;
    if (surface->format->BytesPerPixel != 4)
      staging_ =
          SDL_CreateRGBSurfaceWithFormat(0, drawn_w_, drawn_h_, 32, SDL_PIXELFORMAT_XRGB8888);
    const SDL_PixelFormat* format = staging_ != nullptr ? staging_->format : surface->format;
    // The surface's own layout of a pixel, whatever the window system chose.
    for (int i = 0; i < 16; ++i)
      colours_.colour[i] = SDL_MapRGB(format, uint8_t(Palette[i] >> 16), uint8_t(Palette[i] >> 8),
                                      uint8_t(Palette[i]));
  }

  // One button change a look: a click that came whole between two looks (a
  // tap, or a wait that woke for the press) is still seen held by the
  // shell's next poll; the rest waits for the next look.
  void DrainEvents() {
    if (Report(buttons_.LookBegins())) return;
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      const uint8_t held = buttons_.held();
      HandleEvent(event);
      if (buttons_.held() != held) return;
    }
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
    return Report(
        buttons_.DeviceAsked(device, over_window, HeldIn(SDL_GetMouseState(nullptr, nullptr))));
  }

  // Window coordinates to a picture pixel, clamped to the picture.
  void ReportPointer(int x, int y) {
    int ww, wh;
    SDL_GetWindowSize(window_, &ww, &wh);
    const int dw = drawn_w_, dh = drawn_h_;
    if (ww <= 0 || wh <= 0 || dw <= 0 || dh <= 0) return;
    const PicturePlacement& r = placement_;
    double px = double(x) * dw / ww, py = double(y) * dh / wh;
    int sx = int(std::floor((px - r.x) * kScreenWidth / r.width));
    int sy = int(std::floor((py - r.y) * kScreenHeight / r.height));
    MouseDeviceMoved(std::clamp(sx, 0, kScreenWidth - 1), std::clamp(sy, 0, kScreenHeight - 1));
  }

  bool Report(bool buttons_changed) {
    if (buttons_changed) MouseDeviceButtons(buttons_.held());
    return buttons_changed;
  }

  static uint8_t ButtonBit(uint8_t sdl_button) {
    if (sdl_button == SDL_BUTTON_LEFT) return kLeftButton;
    if (sdl_button == SDL_BUTTON_RIGHT) return kRightButton;
    return 0;
  }

  void HandleEvent(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        Quit(0);
      case SDL_MOUSEMOTION:
        ReportPointer(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
        ReportPointer(e.button.x, e.button.y);
        Report(buttons_.Pressed(ButtonBit(e.button.button)));
        break;
      case SDL_MOUSEBUTTONUP:
        ReportPointer(e.button.x, e.button.y);
        Report(buttons_.Released(ButtonBit(e.button.button)));
        break;
      case SDL_KEYDOWN:
        if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
            (e.key.keysym.mod & KMOD_ALT) && !e.key.repeat) {
          bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
          SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          Redraw();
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
            Report(buttons_.FocusLost());
            break;
          case SDL_WINDOWEVENT_HIDDEN:
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_ENTER:
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            buttons_.Doubt();
            break;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            UpdateFrameInterval();
            Redraw();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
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
    FinishRecording(std::nullopt);
    captures_.StopMovie(MonotonicMicros());
    Close();
    ConsoleLineEnd();
    std::exit(code);
  }

  static void ConsoleLineEnd() {
    while (write(STDOUT_FILENO, "\n", 1) < 0 && errno == EINTR) {
    }
  }

  SDL_Window* window_ = nullptr;
  // The window's surface as last drawn on, its size, and where the picture lies on it.
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* staging_ = nullptr;
  int drawn_w_ = 0, drawn_h_ = 0;
  PicturePlacement placement_{};
  PixelPalette colours_{};
  // The picture as shown, for Ctrl+F5 and for drawing it again.
  std::vector<uint8_t> picture_ = std::vector<uint8_t>(kScreenWidth * kScreenHeight, 0);
  ButtonTracking buttons_;
  uint64_t last_pump_ = 0;
  int calls_since_clock_ = 0;
  time_t calendar_second_ = -1;
  HostClock calendar_{};
  bool window_was_open_ = false;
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
