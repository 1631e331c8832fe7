// The real window on Windows, through Win32 itself: a window whose client
// area is a 32-bit DIB section the picture is scaled into by a whole
// factor, of which only the changed rectangles are sent to the screen. Every
// wait, the shell's delays too, waits on the message queue, so the idle
// shell costs nothing.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "hosts/window/button_tracking.h"
#include "hosts/window/console_windows.h"
#include "hosts/window/logo_icon.h"
#include "hosts/window/scaled_picture.h"
#include "hosts/window/window_captures.h"
#include "hosts/window/window_host.h"
#include "platform/files/wide_paths_windows.h"
#include "platform/graphics/display.h"
#include "platform/graphics/pixels.h"
#include "platform/mouse_driver/mouse_driver.h"
#include "platform/seam/program_end.h"
#include "script/recorder.h"

namespace {

constexpr wchar_t kWindowClass[] = L"rovos";
constexpr int kIconSize = 64;
// The resource number of the program's icon (rovos.rc).
constexpr int kIconResource = 1;
// The mouse driver pumps on every call; the queue is looked at this often.
constexpr uint64_t kPumpIntervalMicros = 1000;
// While the buttons are in doubt the device is asked at least this often.
constexpr uint64_t kButtonDoubtMicros = 20'000;
// Posted by the console's Ctrl+C, with the exit code a signal would give.
constexpr UINT kQuitMessage = WM_APP + 1;
constexpr int kInterruptedCode = 130;
// Windows 10's timer of fine resolution; older ones have only the coarse one.
constexpr DWORD kHighResolutionTimer = 0x00000002;

WindowSettings settings;

uint64_t MonotonicMicros() {
  static const uint64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return uint64_t(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  const uint64_t ticks = uint64_t(now.QuadPart);
  return ticks / frequency * 1'000'000 + ticks % frequency * 1'000'000 / frequency;
}

HWND console_quit_window = nullptr;

BOOL WINAPI OnConsoleControl(DWORD) {
  if (console_quit_window == nullptr) return FALSE;
  PostMessageW(console_quit_window, kQuitMessage, kInterruptedCode, 0);
  return TRUE;
}

class Win32Host final : public Host {
 public:
  Win32Host() {
    // The console, or the file the text is kept in without one (console_windows.h).
    console_ = GetStdHandle(STD_OUTPUT_HANDLE);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    // Whole factors of the screen's own pixels, not of scaled ones.
    SetProcessDPIAware();
    // The delays of the animations are a millisecond or two.
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
    if (timer_ == nullptr) timer_ = CreateWaitableTimerW(nullptr, TRUE, nullptr);
  }

  bool OpenDisplay() override {
    if (window_ != nullptr) return true;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &Win32Host::WindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    if (wc.hIcon == nullptr) wc.hIcon = LogoIconHandle();
    wc.hCursor = nullptr;  // the shell draws its own pointer
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
    const std::wstring title = WideOf(kWindowTitle);
    window_ = CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, kScreenWidth, kScreenHeight, nullptr, nullptr,
                              instance, nullptr);
    if (window_ == nullptr) return false;
    console_quit_window = window_;
    FitWindowToScreen();
    ShowWindow(window_, SW_SHOWNORMAL);
    if (settings.fullscreen) ToggleFullScreen();
    UpdateFrameInterval();
    buttons_.Reset();
    last_pump_ = 0;
    window_was_open_ = true;
    ProgramTextSeenInWindow();
    Redraw();
    return true;
  }

  void CloseDisplay() override { Close(); }

  void PumpInput() override {
    if (window_ == nullptr) return;
    const uint64_t now = MonotonicMicros();
    if (now - last_pump_ < kPumpIntervalMicros) return;
    last_pump_ = now;
    DrainMessages();
    SetTitle(captures_.EndNoteWhenDue(now));
    if (captures_.movie().failed()) SetTitle(captures_.StopMovie(now));
  }

  void WarpPointer(int x, int y) override {
    if (window_ == nullptr || GetForegroundWindow() != window_) return;
    const PicturePlacement& r = placement_;
    POINT p{LONG(r.x + (x + 0.5) * r.width / kScreenWidth),
            LONG(r.y + (y + 0.5) * r.height / kScreenHeight)};
    ClientToScreen(window_, &p);
    SetCursorPos(p.x, p.y);
  }

  void Present(const uint8_t* picture, std::span<const ChangedRect> changed) override {
    if (window_ == nullptr) return;
    Show(picture, changed);
    if (captures_.movie().recording()) captures_.movie().Show(picture, MonotonicMicros());
  }

  uint64_t FrameIntervalMicros() override { return frame_interval_; }
  uint64_t NowMicros() override { return MonotonicMicros(); }

  HostClock LocalClock() override {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return HostClock{t.wYear, t.wMonth,  t.wDay,    t.wDayOfWeek,
                     t.wHour, t.wMinute, t.wSecond, uint16_t(t.wMilliseconds / 10)};
  }

  void SleepUntil(uint64_t micros) override {
    for (;;) {
      const uint64_t now = MonotonicMicros();
      if (now >= micros) return;
      // The queue's messages wait for the next poll; only a quit ends the sleep.
      WaitOnQueue(micros - now, QS_POSTMESSAGE);
      MSG msg;
      if (PeekMessageW(&msg, nullptr, kQuitMessage, kQuitMessage, PM_REMOVE)) Quit(int(msg.wParam));
    }
  }

  void WaitForInput(uint64_t micros) override {
    if (window_ == nullptr) return SleepUntil(micros);
    for (;;) {
      const uint64_t now = MonotonicMicros();
      SetTitle(captures_.EndNoteWhenDue(now));
      if (now >= micros) return;
      const uint64_t slice =
          buttons_.in_doubt() ? std::min(micros - now, kButtonDoubtMicros) : micros - now;
      // Title notes end on time even while the shell waits for ever.
      const uint64_t until_note =
          captures_.note_until() > now ? captures_.note_until() - now : slice;
      if (WaitOnQueue(std::min(slice, until_note), QS_ALLINPUT)) {
        DrainMessages();
        last_pump_ = MonotonicMicros();
        return;
      }
      if (AskDeviceForButtons()) return;
    }
  }

  bool ConsoleWrite(std::string_view text) override {
    if (console_ == nullptr || console_ == INVALID_HANDLE_VALUE) return true;
    std::fflush(stdout);
    while (!text.empty()) {
      DWORD wrote = 0;
      if (!WriteFile(console_, text.data(), DWORD(text.size()), &wrote, nullptr)) {
        // The shell's console does not fail for a console that is gone.
        if (GetLastError() == ERROR_INVALID_HANDLE || GetLastError() == ERROR_BROKEN_PIPE ||
            GetLastError() == ERROR_NO_DATA)
          return true;
        errno = EIO;
        return false;
      }
      if (wrote == 0) {
        errno = ENOSPC;
        return false;
      }
      text.remove_prefix(wrote);
    }
    return true;
  }

  [[noreturn]] void Exit(int code) override {
    Close();
    if (!window_was_open_ && settings.before_exit_without_window != nullptr)
      settings.before_exit_without_window(code);
    ProgramEndsWith(code);
    std::fflush(stdout);
    std::exit(code);
  }

  static Win32Host& Self();

 private:
  // Waits for the timer or a message of the kinds given; true when a message came.
  bool WaitOnQueue(uint64_t micros, DWORD kinds) {
    LARGE_INTEGER due;
    // Relative, in units of 100 ns.
    due.QuadPart = -LONGLONG(std::min<uint64_t>(micros, INT64_MAX / 10) * 10);
    if (timer_ != nullptr && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
      const DWORD woke = MsgWaitForMultipleObjectsEx(1, &timer_, INFINITE, kinds, 0);
      return woke == WAIT_OBJECT_0 + 1;
    }
    const DWORD ms = DWORD(std::min<uint64_t>((micros + 999) / 1000, INFINITE - 1));
    return MsgWaitForMultipleObjectsEx(0, nullptr, ms, kinds, 0) == WAIT_OBJECT_0;
  }

  // Every message that came is taken: the driver spaces the button changes
  // for the shell's polls.
  void DrainMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == kQuitMessage) Quit(int(msg.wParam));
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    AskDeviceForButtons();
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    Win32Host& host = Self();
    if (host.window_ == window) {
      LRESULT result = 0;
      if (host.Handle(message, wparam, lparam, result)) return result;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  static uint8_t Held(WPARAM wparam) {
    return uint8_t((wparam & MK_LBUTTON ? kLeftButton : 0) |
                   (wparam & MK_RBUTTON ? kRightButton : 0));
  }

  // True when the message was handled here, with its result.
  bool Handle(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    switch (message) {
      case WM_CLOSE:
        Quit(0);
      case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(window_, &ps);
        const RECT& r = ps.rcPaint;
        if (memory_dc_ != nullptr)
          BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory_dc_, r.left, r.top,
                 SRCCOPY);
        EndPaint(window_, &ps);
        return true;
      }
      case WM_ERASEBKGND:
        result = 1;  // the picture covers all of it
        return true;
      case WM_SIZE:
        if (wparam != SIZE_MINIMIZED) Redraw();
        buttons_.Doubt();
        return false;
      case WM_SETCURSOR:
        if (LOWORD(lparam) != HTCLIENT) return false;
        SetCursor(nullptr);  // the shell's own pointer is in the picture
        result = TRUE;
        return true;
      case WM_MOUSEACTIVATE:
        // The click that activates the window is the shell's too, as on
        // Linux. Should the switch of the active window drop its press, the
        // buttons are in doubt: the device is asked, and the release
        // brings the press it lost (button_tracking.h).
        if (LOWORD(lparam) != HTCLIENT) return false;
        buttons_.Doubt();
        result = MA_ACTIVATE;
        return true;
      case WM_MOUSEMOVE:
        ReportPointer(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        return true;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: {
        ReportPointer(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
        const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
        const uint8_t bit = left ? kLeftButton : kRightButton;
        believed_ = Held(wparam);
        // A drag that leaves the window is still followed to its release.
        if (believed_ != 0)
          SetCapture(window_);
        else
          ReleaseCapture();
        Report(down ? buttons_.Pressed(bit) : buttons_.Released(bit));
        return true;
      }
      case WM_SYSKEYDOWN:
        // Alt+Enter; the repeat bit is set while the key is held.
        if (wparam == VK_RETURN && (lparam & (1 << 29)) != 0) {
          if ((lparam & (1 << 30)) == 0) ToggleFullScreen();
          return true;
        }
        return false;
      case WM_SYSCHAR:
        // Alt+Enter beeps otherwise.
        return wparam == VK_RETURN;
      case WM_KEYDOWN:
        if (wparam == VK_F5 && (lparam & (1 << 30)) == 0 && GetKeyState(VK_CONTROL) < 0) {
          const uint64_t now = MonotonicMicros();
          SetTitle(GetKeyState(VK_SHIFT) < 0
                       ? captures_.ToggleMovie(settings.pictures_folder, picture_.data(), now)
                       : captures_.SavePicture(settings.pictures_folder, picture_.data(), now));
          return true;
        }
        return false;
      case WM_KILLFOCUS:
        // No wait-for-release loop may hang on a button let go elsewhere.
        believed_ = 0;
        Report(buttons_.FocusLost());
        return false;
      case WM_SETFOCUS:
      case WM_SHOWWINDOW:
        buttons_.Doubt();
        return false;
      case WM_DISPLAYCHANGE:
        UpdateFrameInterval();
        Redraw();
        return false;
      default:
        return false;
    }
  }

  void Show(const uint8_t* picture, std::span<const ChangedRect> changed) {
    for (const ChangedRect& r : changed)
      for (int y = r.y; y < r.y + r.height; ++y)
        std::memcpy(&picture_[y * kScreenWidth + r.x], picture + y * kScreenWidth + r.x,
                    std::size_t(r.width));
    RECT client;
    GetClientRect(window_, &client);
    if (bits_ == nullptr || client.right != drawn_w_ || client.bottom != drawn_h_) return Redraw();
    const HDC dc = GetDC(window_);
    for (const ChangedRect& r : changed) {
      const ChangedRect out = ScaleIntoTarget(picture_.data(), r, colours_, placement_, Target());
      BitBlt(dc, out.x, out.y, out.width, out.height, memory_dc_, out.x, out.y, SRCCOPY);
      // Shrunk, the whole picture was written at once.
      if (placement_.factor < 1) break;
    }
    ReleaseDC(window_, dc);
  }

  PixelTarget Target() { return {static_cast<uint8_t*>(bits_), drawn_w_ * 4, drawn_w_, drawn_h_}; }

  // Shows the last picture again, letterboxed in black, on a DIB section made
  // afresh when the window's size changed.
  void Redraw() {
    RECT client;
    GetClientRect(window_, &client);
    if (client.right <= 0 || client.bottom <= 0) return;
    if (bits_ == nullptr || client.right != drawn_w_ || client.bottom != drawn_h_) {
      if (!MakeSection(client.right, client.bottom)) return;
    }
    std::memset(bits_, 0, std::size_t(drawn_w_) * drawn_h_ * 4);
    const ChangedRect whole{0, 0, kScreenWidth, kScreenHeight};
    ScaleIntoTarget(picture_.data(), whole, colours_, placement_, Target());
    const HDC dc = GetDC(window_);
    BitBlt(dc, 0, 0, drawn_w_, drawn_h_, memory_dc_, 0, 0, SRCCOPY);
    ReleaseDC(window_, dc);
  }

  bool MakeSection(int width, int height) {
    FreeSection();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    section_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (section_ == nullptr) {
      bits_ = nullptr;
      return false;
    }
    memory_dc_ = CreateCompatibleDC(nullptr);
    old_bitmap_ = SelectObject(memory_dc_, section_);
    drawn_w_ = width;
    drawn_h_ = height;
    placement_ = PlacePicture(width, height);
    // A DIB pixel is blue, green, red and a spare byte: 0x00RRGGBB.
    for (int i = 0; i < 16; ++i) colours_.colour[i] = Palette[i] & 0xFFFFFF;
    return true;
  }

  void FreeSection() {
    if (memory_dc_ != nullptr) {
      SelectObject(memory_dc_, old_bitmap_);
      DeleteDC(memory_dc_);
    }
    if (section_ != nullptr) DeleteObject(section_);
    memory_dc_ = nullptr;
    section_ = nullptr;
    bits_ = nullptr;
    drawn_w_ = drawn_h_ = 0;
  }

  static HICON LogoIconHandle() {
    std::vector<uint32_t> icon = LogoIcon(kIconSize);
    BITMAPV5HEADER header = {};
    header.bV5Size = sizeof header;
    header.bV5Width = kIconSize;
    header.bV5Height = -kIconSize;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP colour = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&header),
                                            DIB_RGB_COLORS, &bits, nullptr, 0);
    if (colour == nullptr) return nullptr;
    std::memcpy(bits, icon.data(), icon.size() * 4);
    const HBITMAP mask = CreateBitmap(kIconSize, kIconSize, 1, 1, nullptr);
    ICONINFO info = {TRUE, 0, 0, mask, colour};
    const HICON handle = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return handle;
  }

  // The window's client area at the factor asked for, or at the largest
  // whole factor of the picture that fits the work area, centred in it.
  void FitWindowToScreen() {
    const DWORD style = DWORD(GetWindowLongPtrW(window_, GWL_STYLE));
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int extra_w = frame.right - frame.left, extra_h = frame.bottom - frame.top;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    const int usable_w = work.right - work.left - extra_w;
    const int usable_h = work.bottom - work.top - extra_h;
    int factor = std::min(usable_w / kScreenWidth, usable_h / kScreenHeight);
    factor = settings.scale > 0 ? settings.scale : std::max(factor, 1);
    const int w = kScreenWidth * factor + extra_w, h = kScreenHeight * factor + extra_h;
    SetWindowPos(window_, nullptr, work.left + std::max(0L, (work.right - work.left - w) / 2),
                 work.top + std::max(0L, (work.bottom - work.top - h) / 2), w, h,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Alt+Enter: the whole monitor without a frame, and back to the window as it was.
  void ToggleFullScreen() {
    const DWORD style = DWORD(GetWindowLongPtrW(window_, GWL_STYLE));
    if ((style & WS_OVERLAPPEDWINDOW) != 0) {
      MONITORINFO monitor = {};
      monitor.cbSize = sizeof monitor;
      if (!GetWindowPlacement(window_, &windowed_) ||
          !GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return;
      SetWindowLongPtrW(window_, GWL_STYLE, (style & ~WS_OVERLAPPEDWINDOW) | WS_POPUP);
      const RECT& m = monitor.rcMonitor;
      SetWindowPos(window_, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                   SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    } else {
      SetWindowLongPtrW(window_, GWL_STYLE, (style & ~WS_POPUP) | WS_OVERLAPPEDWINDOW);
      SetWindowPlacement(window_, &windowed_);
      SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    }
    Redraw();
  }

  void UpdateFrameInterval() {
    const HDC dc = GetDC(window_);
    const int hz = GetDeviceCaps(dc, VREFRESH);
    ReleaseDC(window_, dc);
    frame_interval_ = 1'000'000 / uint64_t(hz > 1 ? hz : 60);
  }

  void SetTitle(const char* title) {
    if (title != nullptr && window_ != nullptr) SetWindowTextW(window_, WideOf(title).c_str());
  }

  // While the buttons are in doubt (button_tracking.h), the device itself is
  // asked; true when that changed them.
  bool AskDeviceForButtons() {
    if (!buttons_.in_doubt()) return false;
    // The swapped buttons of a left-handed mouse are the window's own left and right.
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    const uint8_t device =
        uint8_t((GetAsyncKeyState(swapped ? VK_RBUTTON : VK_LBUTTON) < 0 ? kLeftButton : 0) |
                (GetAsyncKeyState(swapped ? VK_LBUTTON : VK_RBUTTON) < 0 ? kRightButton : 0));
    POINT p;
    const bool over_window =
        GetCursorPos(&p) && WindowFromPoint(p) == window_ && IsWindowVisible(window_);
    return Report(buttons_.DeviceAsked(device, over_window, believed_));
  }

  // Client coordinates to a picture pixel, clamped to the picture.
  void ReportPointer(int x, int y) {
    const PicturePlacement& r = placement_;
    if (r.width <= 0 || r.height <= 0) return;
    const int sx = int(std::floor(double(x - r.x) * kScreenWidth / r.width));
    const int sy = int(std::floor(double(y - r.y) * kScreenHeight / r.height));
    MouseDeviceMoved(std::clamp(sx, 0, kScreenWidth - 1), std::clamp(sy, 0, kScreenHeight - 1));
  }

  // The tracking reports each change to the driver itself; true when there was one.
  static bool Report(bool buttons_changed) { return buttons_changed; }

  void Close() {
    if (window_ == nullptr) return;
    console_quit_window = nullptr;
    const HWND window = window_;
    window_ = nullptr;
    DestroyWindow(window);
    FreeSection();
  }

  // The window was closed or Ctrl+C came: the line end keeps a prompt off
  // the console's last text.
  [[noreturn]] void Quit(int code) {
    FinishProgram(std::nullopt);
    Close();
    ConsoleWrite("\n");
    ProgramEndsWith(code);
    std::fflush(stdout);
    std::exit(code);
  }

  HWND window_ = nullptr;
  HANDLE console_ = nullptr;
  HANDLE timer_ = nullptr;
  // The DIB section the picture is scaled into, its size, and where the picture lies on it.
  HBITMAP section_ = nullptr;
  HDC memory_dc_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  void* bits_ = nullptr;
  int drawn_w_ = 0, drawn_h_ = 0;
  PicturePlacement placement_{};
  PixelPalette colours_{};
  WINDOWPLACEMENT windowed_ = {sizeof(WINDOWPLACEMENT)};
  // The picture as shown, for Ctrl+F5 and for drawing it again.
  std::vector<uint8_t> picture_ = std::vector<uint8_t>(kScreenWidth * kScreenHeight, 0);
  ButtonTracking buttons_{MouseDeviceButtons};
  uint8_t believed_ = 0;  // the buttons as the window's messages last told them
  uint64_t last_pump_ = 0;
  bool window_was_open_ = false;
  uint64_t frame_interval_ = 1'000'000 / 60;
  WindowCaptures captures_;
};

Win32Host& Win32Host::Self() {
  static Win32Host host;
  return host;
}

}  // namespace

void ConfigureWindowHost(const WindowSettings& window_settings) {
  settings = window_settings;
}

Host& WindowHost() {
  return Win32Host::Self();
}
