// The real window on Windows, through Win32 itself. It implements, for the
// window core (window_core.h):
// - opening the window (class, icon, first size and place, --fullscreen)
//   and its smallest size, one whole picture;
// - a 32-bit DIB section as the output, of which only the changed
//   rectangles are sent to the screen;
// - the window's messages handed over: pointer, buttons, keys, focus,
//   sizes, the window closed;
// - every wait, the shell's delays too, a wait on the message queue with a
//   high-resolution timer, so the idle shell costs nothing; the clock, the
//   console of console_windows.h, and the console's Ctrl+C.
// The system pointer is not moved after a change of the window.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "hosts/window/console_windows.h"
#include "hosts/window/logo_icon.h"
#include "hosts/window/window_core.h"
#include "hosts/window/window_host.h"
#include "platform/files/wide_paths_windows.h"
#include "platform/graphics/pixels.h"
#include "platform/seam/monotonic_clock.h"

namespace {

constexpr wchar_t kWindowClass[] = L"rovos";
constexpr int kIconSize = 64;
// The resource number of the program's icon (rovos.rc).
constexpr int kIconResource = 1;
// Posted by the console's Ctrl+C to wake a wait; the exit code a signal would give.
constexpr UINT kWakeMessage = WM_APP + 1;
constexpr int kInterruptedCode = 130;
// Windows 10's timer of fine resolution; older ones have only the coarse one.
constexpr DWORD kHighResolutionTimer = 0x00000002;

WindowCore& Core();

std::atomic<HWND> console_quit_window{nullptr};

BOOL WINAPI OnConsoleControl(DWORD) {
  const HWND window = console_quit_window.load();
  if (window == nullptr || !WindowCore::QuitSoon(kInterruptedCode)) return FALSE;
  PostMessageW(window, kWakeMessage, 0, 0);
  return TRUE;
}

class Win32Presenter final : public WindowPresenter {
 public:
  Win32Presenter() {
    // The console, or the file the text is kept in without one (console_windows.h).
    console_ = GetStdHandle(STD_OUTPUT_HANDLE);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    // Whole factors of the screen's own pixels, not of scaled ones.
    SetProcessDPIAware();
    // The delays of the animations are a millisecond or two.
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
    if (timer_ == nullptr) timer_ = CreateWaitableTimerW(nullptr, TRUE, nullptr);
  }

  uint64_t NowMicros() override { return MonotonicMicros(); }

  HostClock LocalClock() override {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return HostClock{t.wYear, t.wMonth,  t.wDay,    t.wDayOfWeek,
                     t.wHour, t.wMinute, t.wSecond, uint16_t(t.wMilliseconds / 10)};
  }

  void Sleep(uint64_t until) override {
    const uint64_t now = MonotonicMicros();
    if (now >= until) return;
    // The queue's messages wait for the next poll; only Ctrl+C's ends the sleep.
    WaitOnQueue(until - now, QS_POSTMESSAGE);
    MSG msg;
    PeekMessageW(&msg, nullptr, kWakeMessage, kWakeMessage, PM_REMOVE);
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

  void Ending(int code) override {
    ProgramEndsWith(code);
    std::fflush(stdout);
  }

  bool Open(const WindowSettings& settings) override {
    if (window_ != nullptr) return true;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &Win32Presenter::WindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    if (wc.hIcon == nullptr) wc.hIcon = LogoIconHandle();
    wc.hCursor = nullptr;  // the core chooses it (WM_SETCURSOR)
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kWindowClass;
    RegisterClassExW(&wc);
    const std::wstring title = WideOf(kWindowTitle);
    window_ = CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, kScreenWidth, kScreenHeight, nullptr, nullptr,
                              instance, nullptr);
    if (window_ == nullptr) {
      std::fprintf(stderr, "rovos: the window system gives no window\n");
      return false;
    }
    console_quit_window.store(window_);
    FitWindowToScreen(settings.scale);
    ShowWindow(window_, SW_SHOWNORMAL);
    if (settings.fullscreen) SetFullScreen(true);
    ProgramTextSeenInWindow();
    return true;
  }

  void Close() override {
    if (window_ == nullptr) return;
    console_quit_window.store(nullptr);
    const HWND window = window_;
    window_ = nullptr;
    DestroyWindow(window);
    FreeSection();
    if (arrow_ != nullptr) DestroyIcon(arrow_);
    arrow_ = nullptr;
    cursor_ = SystemCursor::kNone;
    tracking_leave_ = false;
  }

  // Every message that came is taken: the driver spaces the button changes
  // for the shell's polls.
  void Pump() override {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  bool Wait(uint64_t micros) override {
    if (!WaitOnQueue(micros, QS_ALLINPUT)) return false;
    Pump();
    return true;
  }

  DeviceButtons AskDevice() override {
    // The swapped buttons of a left-handed mouse are the window's own left and right.
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    const uint8_t device =
        uint8_t((GetAsyncKeyState(swapped ? VK_RBUTTON : VK_LBUTTON) < 0 ? kLeftButton : 0) |
                (GetAsyncKeyState(swapped ? VK_LBUTTON : VK_RBUTTON) < 0 ? kRightButton : 0));
    POINT p;
    const bool over_window =
        GetCursorPos(&p) && WindowFromPoint(p) == window_ && IsWindowVisible(window_);
    return {device, over_window, believed_};
  }

  int RefreshHz() override {
    const HDC dc = GetDC(window_);
    const int hz = GetDeviceCaps(dc, VREFRESH);
    ReleaseDC(window_, dc);
    return hz;
  }

  void WindowSize(int& width, int& height) override {
    RECT client{0, 0, 0, 0};
    GetClientRect(window_, &client);
    width = client.right;
    height = client.bottom;
  }

  void ScreenSize(int& width, int& height) override {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    width = height = 0;
    if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
    width = monitor.rcMonitor.right - monitor.rcMonitor.left;
    height = monitor.rcMonitor.bottom - monitor.rcMonitor.top;
  }

  bool FullScreen() override {
    return (GetWindowLongPtrW(window_, GWL_STYLE) & WS_OVERLAPPEDWINDOW) == 0;
  }

  // The whole monitor without a frame, and back to the window as it was.
  void SetFullScreen(bool full) override {
    const DWORD style = DWORD(GetWindowLongPtrW(window_, GWL_STYLE));
    if (full == ((style & WS_OVERLAPPEDWINDOW) == 0)) return;
    if (full) {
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
    Core().Redraw();
  }

  void SetTitle(const char* title) override { SetWindowTextW(window_, WideOf(title).c_str()); }

  bool PointerOverWindow() override { return GetForegroundWindow() == window_; }
  bool CanWarp() override { return false; }

  void Warp(int x, int y, int& screen_x, int& screen_y) override {
    POINT p{x, y};
    ClientToScreen(window_, &p);
    screen_x = p.x;
    screen_y = p.y;
    SetCursorPos(p.x, p.y);
  }

  bool OutputCurrent() override {
    if (window_ == nullptr || bits_ == nullptr) return false;
    RECT client;
    GetClientRect(window_, &client);
    return client.right == drawn_w_ && client.bottom == drawn_h_;
  }

  // A DIB section made afresh at the window's size.
  bool MakeOutput(PixelPalette& colours) override {
    if (window_ == nullptr) return false;
    RECT client;
    GetClientRect(window_, &client);
    if (client.right <= 0 || client.bottom <= 0) return false;
    FreeSection();
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;  // top row first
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
    drawn_w_ = client.right;
    drawn_h_ = client.bottom;
    // A DIB pixel is blue, green, red and a spare byte: 0x00RRGGBB.
    for (int i = 0; i < 16; ++i) colours.colour[i] = Palette[i] & 0xFFFFFF;
    return true;
  }

  PixelTarget Target() override {
    return {static_cast<uint8_t*>(bits_), drawn_w_ * 4, drawn_w_, drawn_h_};
  }

  bool CursorAtOutputPixels() override { return true; }

  bool MakeCursor(const uint32_t* argb, int size, int hot_x, int hot_y) override {
    const HICON made = IconOf(argb, size, false, hot_x, hot_y);
    if (made == nullptr) return false;
    if (arrow_ != nullptr) {
      if (GetCursor() == arrow_) SetCursor(made);
      DestroyIcon(arrow_);
    }
    arrow_ = made;
    return true;
  }

  void ShowCursor(SystemCursor cursor) override {
    cursor_ = cursor;
    POINT p;
    if (GetCursorPos(&p) && WindowFromPoint(p) == window_ && ScreenToClient(window_, &p)) {
      RECT client;
      GetClientRect(window_, &client);
      if (PtInRect(&client, p)) SetCursor(CursorShown());
    }
  }

  void Send(const ChangedRect* rects, int count) override {
    const HDC dc = GetDC(window_);
    for (int i = 0; i < count; ++i) {
      const ChangedRect& r = rects[i];
      BitBlt(dc, r.x, r.y, r.width, r.height, memory_dc_, r.x, r.y, SRCCOPY);
    }
    ReleaseDC(window_, dc);
  }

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

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  // The keys of a player, without Ctrl, Alt or the Windows key; a held
  // arrow repeats.
  static std::optional<PlayerKey> KeyOfPlayer(WPARAM key) {
    for (const int other : {VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN})
      if (GetKeyState(other) < 0) return std::nullopt;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (key) {
      case VK_SPACE:
        return PlayerKey::kPause;
      case VK_LEFT:
        return shift ? PlayerKey::kBackStep : PlayerKey::kBack;
      case VK_RIGHT:
        return shift ? PlayerKey::kForwardStep : PlayerKey::kForward;
      case VK_OEM_PLUS:  // + and =
      case VK_ADD:
        return PlayerKey::kFaster;
      case VK_OEM_MINUS:
      case VK_SUBTRACT:
        return PlayerKey::kSlower;
      case 'T':
        return PlayerKey::kTakeOver;
      default:
        return std::nullopt;
    }
  }

  static uint8_t Held(WPARAM wparam) {
    return uint8_t((wparam & MK_LBUTTON ? kLeftButton : 0) |
                   (wparam & MK_RBUTTON ? kRightButton : 0));
  }

  // True when the message was handled here, with its result.
  bool Handle(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    WindowCore& core = Core();
    switch (message) {
      case WM_CLOSE:
        core.Quit(0);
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
      case WM_GETMINMAXINFO: {
        // The smallest size is one whole picture.
        RECT frame{0, 0, kScreenWidth, kScreenHeight};
        AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE, 0);
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        limits->ptMinTrackSize = POINT{frame.right - frame.left, frame.bottom - frame.top};
        return true;
      }
      case WM_SIZE:
        if (wparam != SIZE_MINIMIZED) core.Redraw();
        core.ButtonsInDoubt();
        return false;
      case WM_MOVE:
        core.WindowMoved(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        return false;
      case WM_SETCURSOR:
        if (LOWORD(lparam) != HTCLIENT) return false;
        SetCursor(CursorShown());
        result = TRUE;
        return true;
      case WM_MOUSEACTIVATE:
        // The click that activates the window is the shell's too, as on
        // Linux. Should the switch of the active window drop its press, the
        // buttons are in doubt: the device is asked, and the release
        // brings the press it lost (button_tracking.h).
        if (LOWORD(lparam) != HTCLIENT) return false;
        core.ButtonsInDoubt();
        result = MA_ACTIVATE;
        return true;
      case WM_MOUSEMOVE:
        if (!tracking_leave_) {
          TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, window_, 0};
          tracking_leave_ = TrackMouseEvent(&track) != FALSE;
        }
        core.PointerAt(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        return true;
      case WM_MOUSELEAVE:
        tracking_leave_ = false;
        core.PointerLeft();
        return true;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: {
        core.PointerAt(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
        const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
        const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
        const uint8_t bit = left ? kLeftButton : kRightButton;
        believed_ = Held(wparam);
        // A drag that leaves the window is still followed to its release.
        if (believed_ != 0)
          SetCapture(window_);
        else
          ReleaseCapture();
        if (down)
          core.ButtonPressed(bit);
        else
          core.ButtonReleased(bit);
        return true;
      }
      case WM_SYSKEYDOWN:
        // Alt+Enter; the repeat bit is set while the key is held.
        if (wparam == VK_RETURN && (lparam & (1 << 29)) != 0) {
          if ((lparam & (1 << 30)) == 0) core.AltEnter();
          return true;
        }
        return false;
      case WM_SYSCHAR:
        // Alt+Enter beeps otherwise.
        return wparam == VK_RETURN;
      case WM_KEYDOWN:
        if (wparam == VK_F5 && (lparam & (1 << 30)) == 0 && GetKeyState(VK_CONTROL) < 0) {
          core.CtrlF5(GetKeyState(VK_SHIFT) < 0);
          return true;
        }
        if (wparam == VK_F6 && (lparam & (1 << 30)) == 0 && GetKeyState(VK_CONTROL) < 0) {
          core.CtrlF6();
          return true;
        }
        if (const std::optional<PlayerKey> key = KeyOfPlayer(wparam)) {
          core.KeyForPlayer(*key);
          return true;
        }
        return false;
      case WM_KILLFOCUS:
        believed_ = 0;
        core.FocusLost();
        return false;
      case WM_SETFOCUS:
      case WM_SHOWWINDOW:
        core.ButtonsInDoubt();
        return false;
      case WM_DISPLAYCHANGE:
        core.DisplayChanged();
        core.Redraw();
        return false;
      default:
        return false;
    }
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
    return IconOf(icon.data(), kIconSize, true, 0, 0);
  }

  // An icon or a cursor of size x size ARGB pixels, rows top down.
  static HICON IconOf(const uint32_t* argb, int size, bool icon, int hot_x, int hot_y) {
    BITMAPV5HEADER header = {};
    header.bV5Size = sizeof header;
    header.bV5Width = size;
    header.bV5Height = -size;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP colour = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&header),
                                            DIB_RGB_COLORS, &bits, nullptr, 0);
    if (colour == nullptr) return nullptr;
    std::memcpy(bits, argb, std::size_t(size) * std::size_t(size) * 4);
    const HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    ICONINFO info = {icon ? TRUE : FALSE, DWORD(hot_x), DWORD(hot_y), mask, colour};
    const HICON handle = CreateIconIndirect(&info);
    DeleteObject(mask);
    DeleteObject(colour);
    return handle;
  }

  // The cursor that shows over the client area now.
  HCURSOR CursorShown() const {
    if (cursor_ == SystemCursor::kArrow) return arrow_;
    if (cursor_ == SystemCursor::kOrdinary) return LoadCursorW(nullptr, IDC_ARROW);
    return nullptr;
  }

  // The window's client area at the first scale (FirstScale) of the work
  // area with the window's frame, centred in it.
  void FitWindowToScreen(int scale) {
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
    const int factor =
        FirstScale(std::min(usable_w / kScreenWidth, usable_h / kScreenHeight), scale, true);
    const int w = kScreenWidth * factor + extra_w, h = kScreenHeight * factor + extra_h;
    SetWindowPos(window_, nullptr, work.left + std::max(0L, (work.right - work.left - w) / 2),
                 work.top + std::max(0L, (work.bottom - work.top - h) / 2), w, h,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  HWND window_ = nullptr;
  HANDLE console_ = nullptr;
  HANDLE timer_ = nullptr;
  // The DIB section the picture is scaled into, and its size.
  HBITMAP section_ = nullptr;
  HDC memory_dc_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  void* bits_ = nullptr;
  int drawn_w_ = 0, drawn_h_ = 0;
  WINDOWPLACEMENT windowed_ = {sizeof(WINDOWPLACEMENT)};
  uint8_t believed_ = 0;  // the buttons as the window's messages last told them
  // The shell's arrow as a cursor, and which cursor shows over the picture.
  HCURSOR arrow_ = nullptr;
  SystemCursor cursor_ = SystemCursor::kNone;
  bool tracking_leave_ = false;
};

Win32Presenter& Presenter() {
  static Win32Presenter presenter;
  return presenter;
}

WindowCore& Core() {
  static WindowCore core(Presenter());
  return core;
}

LRESULT CALLBACK Win32Presenter::WindowProc(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
  Win32Presenter& self = Presenter();
  if (self.window_ == window) {
    LRESULT result = 0;
    if (self.Handle(message, wparam, lparam, result)) return result;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

Host& WindowHost() {
  return Core();
}
