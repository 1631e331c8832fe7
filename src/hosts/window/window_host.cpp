// The real window through SDL2, on X11 and Wayland; the only file that
// knows SDL. It implements, for the window core (window_core.h):
// - opening the window (drivers, hints, class, icon, first size and
//   place, --fullscreen), and why none opens in one line;
// - the window's own surface, or SDL's renderer where there is none
//   (Wayland), and the sending of the changed rectangles to it;
// - SDL's events handed over: pointer, buttons, keys, window changes, the
//   window closed, the display's connection lost;
// - the wait on SDL's queue, the monotonic clock and local time, sleeps,
//   the console on standard output, SIGINT and SIGTERM;
// - Wayland's quirks: no warp of the pointer, and a maximised window left
//   full screen unmaximised and maximised again.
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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "hosts/window/logo_icon.h"
#include "hosts/window/window_core.h"
#include "hosts/window/x_errors.h"
#include "platform/files/write_all.h"
#include "platform/graphics/pixels.h"
#include "platform/seam/host_clock.h"
#include "platform/seam/monotonic_clock.h"

namespace {

// The desktop entry's StartupWMClass, so the desktop groups the window under it.
constexpr char kWindowClass[] = "rovos";
constexpr int kIconSize = 64;
// No blocking call lasts longer than this, so a signal is acted on promptly.
constexpr uint64_t kLongestBlockMicros = 100'000;
// A display whose connection was lost ends the program as none at all does.
constexpr int kDisplayLost = 1;
// The share of the screen's height left for a frame and panels nobody tells.
constexpr int kUnknownFrameShare = 10;

WindowCore& Core();

void OnSignal(int sig) {
  // Without a window nobody may be polling the host: end right here, with only
  // async-signal-safe calls.
  if (!WindowCore::QuitSoon(128 + sig)) {
    // Nothing more can be done about a console that fails now.
    (void)WriteAll(STDOUT_FILENO, "\n");
    _exit(128 + sig);
  }
}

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

class SdlPresenter final : public WindowPresenter {
 public:
  SdlPresenter() {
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

  void Sleep(uint64_t until) override {
    const uint64_t end = std::min(until, MonotonicMicros() + kLongestBlockMicros);
    timespec ts{time_t(end / 1'000'000), long(end % 1'000'000) * 1000};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
  }

  bool ConsoleWrite(std::string_view text) override {
    if (WriteAll(STDOUT_FILENO, text) < text.size()) {
      if (errno == 0) errno = ENOSPC;
      return false;
    }
    return true;
  }

  void Ending(int) override {}

  bool Open(const WindowSettings& settings) override {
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
    // Wayland lets no program move the pointer; SDL would fake a move by
    // locking the pointer in relative mode until a cursor shows, and the
    // compositor's pointer would then stand still under the hand.
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_EMULATE_MOUSE_WARP, "0");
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
    FitWindowToScreen(settings.scale, false);
    if (settings.fullscreen) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowWindow(window_);
    // The window manager has told its frame by now; SDL reads it from the events.
    SDL_PumpEvents();
    if (!settings.fullscreen) FitWindowToScreen(settings.scale, true);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    Core().WindowMoved(x, y);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();
    return true;
  }

  void Close() override {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (arrow_ != nullptr) SDL_FreeCursor(arrow_);
    arrow_ = nullptr;
    texture_ = nullptr;
    renderer_ = nullptr;
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    staging_ = nullptr;
    surface_ = nullptr;
    drawn_w_ = drawn_h_ = 0;
    window_ = nullptr;
    SDL_Quit();
  }

  // Everything that arrived goes to the core.
  void Pump() override {
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
      HandleEvent(event);
  }

  bool Wait(uint64_t micros) override {
    const uint64_t slice = std::min(micros, kLongestBlockMicros);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, int((slice + 999) / 1000)) != 1) return false;
    HandleEvent(event);
    Pump();
    return true;
  }

  DeviceButtons AskDevice() override {
    int gx, gy, wx, wy, ww, wh;
    const uint8_t device = HeldIn(SDL_GetGlobalMouseState(&gx, &gy));
    SDL_GetWindowPosition(window_, &wx, &wy);
    SDL_GetWindowSize(window_, &ww, &wh);
    const bool over_window = gx >= wx && gy >= wy && gx < wx + ww && gy < wy + wh &&
                             (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN);
    return {device, over_window, HeldIn(SDL_GetMouseState(nullptr, nullptr))};
  }

  int RefreshHz() override {
    SDL_DisplayMode mode;
    const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
    return SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
  }

  void WindowSize(int& width, int& height) override { SDL_GetWindowSize(window_, &width, &height); }

  void ScreenSize(int& width, int& height) override {
    SDL_Rect screen;
    width = height = 0;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) != 0) return;
    width = screen.w;
    height = screen.h;
  }

  bool FullScreen() override {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  }

  void SetFullScreen(bool full) override {
    // On Wayland, SDL 2.26 with its drawn frame (libdecor) sizes a window
    // going from full screen straight back to maximised without its title
    // bar, and the compositor ends the connection for it. So the window
    // leaves full screen unmaximised, unseen, and is maximised again once
    // it is a window.
    if (!full && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED) && OnWayland()) {
      SDL_RestoreWindow(window_);
      maximize_when_windowed_ = true;
    }
    SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }

  void SetTitle(const char* title) override { SDL_SetWindowTitle(window_, title); }

  bool PointerOverWindow() override { return SDL_GetMouseFocus() == window_; }

  bool CanWarp() override {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "x11") == 0;
  }

  void Warp(int x, int y, int& screen_x, int& screen_y) override {
    int wx, wy;
    SDL_GetWindowPosition(window_, &wx, &wy);
    screen_x = wx + x;
    screen_y = wy + y;
    if (CanWarp()) SDL_WarpMouseInWindow(window_, x, y);
  }

  // Whether what was last drawn on is still the window's output.
  bool OutputCurrent() override {
    if (window_ == nullptr) return false;
    if (renderer_ != nullptr) {
      int w = 0, h = 0;
      return texture_ != nullptr && OutputSize(w, h) && w == drawn_w_ && h == drawn_h_;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    return surface != nullptr && surface == surface_ && surface->w == drawn_w_ &&
           surface->h == drawn_h_;
  }

  // Takes the window's output as the one drawn on: the surface itself when
  // it has 32 bits a pixel, otherwise a copy in 32 bits that is converted
  // as it is sent.
  bool MakeOutput(PixelPalette& colours) override {
    int w = 0, h = 0;
    if (window_ == nullptr || !OutputSize(w, h) || w <= 0 || h <= 0) return false;
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    staging_ = nullptr;
    texture_ = nullptr;
    drawn_w_ = drawn_h_ = 0;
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
    const SDL_PixelFormat* format = staging_ != nullptr ? staging_->format : surface_->format;
    // The surface's own layout of a pixel, whatever the window system chose.
    for (int i = 0; i < 16; ++i)
      colours.colour[i] = SDL_MapRGB(format, uint8_t(Palette[i] >> 16), uint8_t(Palette[i] >> 8),
                                     uint8_t(Palette[i]));
    return true;
  }

  PixelTarget Target() override {
    SDL_Surface* s = staging_ != nullptr ? staging_ : surface_;
    return {static_cast<uint8_t*>(s->pixels), s->pitch, s->w, s->h};
  }

  // SDL 2.26 on Wayland commits a cursor at buffer scale 1, so on a scaled
  // output (the window's pixels more than its units) it shows enlarged.
  bool CursorAtOutputPixels() override {
    if (!OnWayland()) return true;
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetWindowSizeInPixels(window_, &pw, &ph);
    return ww > 0 && ww == pw && wh == ph;
  }

  bool MakeCursor(const uint32_t* argb, int size, int hot_x, int hot_y) override {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(argb), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return false;
    SDL_Cursor* made = SDL_CreateColorCursor(surface, hot_x, hot_y);
    SDL_FreeSurface(surface);
    if (made == nullptr) return false;
    // The old one is let go only once it no longer shows.
    if (arrow_ != nullptr && SDL_GetCursor() == arrow_) SDL_SetCursor(made);
    if (arrow_ != nullptr) SDL_FreeCursor(arrow_);
    arrow_ = made;
    return true;
  }

  void ShowCursor(SystemCursor cursor) override {
    if (cursor == SystemCursor::kNone) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    SDL_SetCursor(cursor == SystemCursor::kArrow ? arrow_ : SDL_GetDefaultCursor());
    SDL_ShowCursor(SDL_ENABLE);
  }

  void Send(const ChangedRect* rects, int count) override {
    SDL_Rect sent[kMaxSentRects];
    count = std::min(count, kMaxSentRects);
    for (int i = 0; i < count; ++i)
      sent[i] = SDL_Rect{rects[i].x, rects[i].y, rects[i].width, rects[i].height};
    if (texture_ != nullptr) {
      for (int i = 0; i < count; ++i) {
        const SDL_Rect& r = sent[i];
        SDL_UpdateTexture(texture_, &r,
                          static_cast<uint8_t*>(staging_->pixels) + r.y * staging_->pitch + r.x * 4,
                          staging_->pitch);
      }
      SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
      SDL_RenderPresent(renderer_);
      return;
    }
    if (staging_ != nullptr)
      for (int i = 0; i < count; ++i) SDL_BlitSurface(staging_, &sent[i], surface_, &sent[i]);
    SDL_UpdateWindowSurfaceRects(window_, sent, count);
  }

 private:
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

  void SetIcon() {
    std::vector<uint32_t> icon = LogoIcon(kIconSize);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.data(), kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
  }

  // Sizes the window to the first scale (FirstScale) of the usable screen
  // area with the window's frame, counted in the screen's own pixels.
  // Called again once the window shows, when the frame is known; told is
  // whether to say so then. The window manager is told the smallest size,
  // one whole picture.
  void FitWindowToScreen(int scale, bool told) {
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
    const int factor = FirstScale(
        std::min(int(room_w * density) / kScreenWidth, int(room_h * density) / kScreenHeight),
        scale, told);
    const int w = in_window_units(kScreenWidth * factor),
              h = in_window_units(kScreenHeight * factor);
    if (told && w == ww && h == wh) return;
    SDL_SetWindowSize(window_, w, h);
    SDL_SetWindowPosition(window_, usable.x + left + (room_w - w) / 2,
                          usable.y + top + (room_h - h) / 2);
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

  static uint8_t ButtonBit(uint8_t sdl_button) {
    if (sdl_button == SDL_BUTTON_LEFT) return kLeftButton;
    if (sdl_button == SDL_BUTTON_RIGHT) return kRightButton;
    return 0;
  }

  static uint8_t HeldIn(uint32_t sdl_mask) {
    return uint8_t((sdl_mask & SDL_BUTTON_LMASK ? kLeftButton : 0) |
                   (sdl_mask & SDL_BUTTON_RMASK ? kRightButton : 0));
  }

  // The keys of a player, without Ctrl or Alt; a held arrow repeats.
  static std::optional<PlayerKey> KeyOfPlayer(const SDL_Keysym& key) {
    if ((key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return std::nullopt;
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    switch (key.sym) {
      case SDLK_SPACE:
        return PlayerKey::kPause;
      case SDLK_LEFT:
        return shift ? PlayerKey::kBackStep : PlayerKey::kBack;
      case SDLK_RIGHT:
        return shift ? PlayerKey::kForwardStep : PlayerKey::kForward;
      case SDLK_PLUS:
      case SDLK_EQUALS:
      case SDLK_KP_PLUS:
        return PlayerKey::kFaster;
      case SDLK_MINUS:
      case SDLK_KP_MINUS:
        return PlayerKey::kSlower;
      case SDLK_t:
        return PlayerKey::kTakeOver;
      default:
        return std::nullopt;
    }
  }

  void HandleEvent(const SDL_Event& e) {
    WindowCore& core = Core();
    switch (e.type) {
      case SDL_QUIT:
        // SDL tells a lost connection to the display as a request to quit.
        if (DisplayLost()) {
          std::fprintf(stderr, "rovos: the display's connection was lost\n");
          core.Quit(kDisplayLost);
        }
        core.Quit(0);
      case SDL_MOUSEMOTION:
        core.PointerAt(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
        core.PointerAt(e.button.x, e.button.y);
        core.ButtonPressed(ButtonBit(e.button.button));
        break;
      case SDL_MOUSEBUTTONUP:
        core.PointerAt(e.button.x, e.button.y);
        core.ButtonReleased(ButtonBit(e.button.button));
        break;
      case SDL_KEYDOWN:
        if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
            (e.key.keysym.mod & KMOD_ALT) && !e.key.repeat)
          core.AltEnter();
        if (e.key.keysym.sym == SDLK_F5 && (e.key.keysym.mod & KMOD_CTRL) && !e.key.repeat)
          core.CtrlF5((e.key.keysym.mod & KMOD_SHIFT) != 0);
        if (e.key.keysym.sym == SDLK_F6 && (e.key.keysym.mod & KMOD_CTRL) && !e.key.repeat)
          core.CtrlF6();
        if (const std::optional<PlayerKey> key = KeyOfPlayer(e.key.keysym)) core.KeyForPlayer(*key);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            core.Quit(0);
          case SDL_WINDOWEVENT_FOCUS_LOST:
            core.FocusLost();
            break;
          case SDL_WINDOWEVENT_MAXIMIZED:
            maximized_ = true;
            core.SizeChanging();
            break;
          case SDL_WINDOWEVENT_RESTORED:
            // Restored from a maximised window, or from the taskbar.
            if (maximized_) core.SizeChanging();
            maximized_ = false;
            core.ButtonsInDoubt();
            break;
          case SDL_WINDOWEVENT_LEAVE:
            core.PointerLeft();
            break;
          case SDL_WINDOWEVENT_ENTER:
            core.PointerEntered();
            core.ButtonsInDoubt();
            break;
          case SDL_WINDOWEVENT_HIDDEN:
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            core.ButtonsInDoubt();
            break;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            core.DisplayChanged();
            core.Redraw();
            break;
          case SDL_WINDOWEVENT_MOVED:
            core.WindowMoved(e.window.data1, e.window.data2);
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (maximize_when_windowed_ && !FullScreen()) {
              maximize_when_windowed_ = false;
              maximized_ = true;
              SDL_MaximizeWindow(window_);
            }
            core.Redraw();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            core.Redraw();
            break;
        }
        break;
    }
  }

  SDL_Window* window_ = nullptr;
  // The window's surface as last drawn on, and its size.
  SDL_Surface* surface_ = nullptr;
  SDL_Surface* staging_ = nullptr;
  // Where the window system has no surface: the renderer, and its texture
  // the staging copy's changed parts go to.
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int drawn_w_ = 0, drawn_h_ = 0;
  // The shell's arrow as a cursor, once made.
  SDL_Cursor* arrow_ = nullptr;
  time_t calendar_second_ = -1;
  HostClock calendar_{};
  bool maximized_ = false;
  // Left full screen unmaximised, to be maximised again (OnWayland).
  bool maximize_when_windowed_ = false;
};

WindowCore& Core() {
  static SdlPresenter presenter;
  static WindowCore core(presenter);
  return core;
}

}  // namespace

Host& WindowHost() {
  return Core();
}
