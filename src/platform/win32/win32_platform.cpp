#include "platform/win32/win32_platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/common/fault_screen.h"
#include "platform/posix/stop_signals.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_keys.h"
#include "services/numbers.h"

namespace vgademo {
namespace {

constexpr const wchar_t* kWindowClass = kWin32WindowClass;
// Windows 10's timer of the system's finest period (1803 and later; its
// headers here are older): elsewhere a plain one, of the scheduler's tick.
constexpr DWORD kHighResolutionTimer = 0x00000002;
constexpr int kFallbackRefreshHertz = 60;
constexpr DWORD kFaultWaitMillis = 100;
// The program's icon in its resources (packaging/windows/vgademo.rc).
constexpr int kIconResource = 1;

// Pixels as the display has them, not as a scaled desktop pretends: the
// picture stays sharp on a high-DPI monitor. Per-monitor where Windows
// offers it (10 and later), for the whole process otherwise.
void AwareOfDpi() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  const HMODULE user = GetModuleHandleW(L"user32.dll");
  const auto setContext = reinterpret_cast<SetContext>(
      reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")));
  const HANDLE perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
  if (setContext == nullptr || !setContext(perMonitorV2)) SetProcessDPIAware();
}

// A program run from Explorer has a console of its own that nobody reads;
// one run from a command prompt shares the prompt's, and keeps it.
void LeaveOwnConsole() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) == 1) ShowWindow(GetConsoleWindow(), SW_HIDE);
}

bool RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  if (GetClassInfoExW(instance, kWindowClass, &windowClass)) return true;
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = kWindowClass;
  return RegisterClassExW(&windowClass) != 0;
}

// The monitor the program starts on: the one under the mouse, where the user looks.
MONITORINFO StartMonitor() {
  POINT mouse{};
  GetCursorPos(&mouse);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromPoint(mouse, MONITOR_DEFAULTTOPRIMARY), &info);
  return info;
}

// A window's outer rectangle for a client area at the largest whole scale
// that fits the monitor's work area, centred on it.
RECT WindowedRect(const MONITORINFO& monitor, DWORD style) {
  const RECT& work = monitor.rcWork;
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  const int scale = WholeScale(work.right - work.left - (frame.right - frame.left),
                               work.bottom - work.top - (frame.bottom - frame.top));
  const int width = kScreenWidth * scale + (frame.right - frame.left);
  const int height = kScreenHeight * scale + (frame.bottom - frame.top);
  const int x = work.left + (work.right - work.left - width) / 2;
  const int y = work.top + (work.bottom - work.top - height) / 2;
  return {x, y, x + width, y + height};
}

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT area, LPARAM monitors) {
  reinterpret_cast<std::vector<RECT>*>(monitors)->push_back(*area);
  return TRUE;
}

constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kFullScreenStyle = WS_POPUP;

const Screen& BlankScreen() {
  static const Screen blank;
  return blank;
}

}  // namespace

std::unique_ptr<Win32Platform> Win32Platform::Open(const WindowOptions& options, const Win32Placement& placement,
                                                   std::string& error, int& status) {
  status = kNoDisplayStatus;
  std::unique_ptr<Win32Platform> platform(new Win32Platform(options, placement));
  if (placement.parent != nullptr && !IsWindow(placement.parent)) {
    error = "no window to draw into: the handle names none";
    status = kUsageStatus;
    return nullptr;
  }
  if (!platform->CreateOwnWindow(error)) {
    // As on Linux where no display is named: under wine without an X
    // display, or in a session with no desktop to show a window on.
    error = "no display to open (" + error + "); try --headless to run without one";
    return nullptr;
  }
  return platform;
}

Win32Platform::Win32Platform(const WindowOptions& options, const Win32Placement& placement)
    : options_(options), placement_(placement), screen_(&BlankScreen()) {
  CatchStopSignals();
}

Win32Platform::~Win32Platform() { RestoreStartMode(); }

bool Win32Platform::CreateOwnWindow(std::string& error) {
  const auto fail = [&](const char* what) {
    error = what + std::string(": error ") + std::to_string(GetLastError());
    return false;
  };
  AwareOfDpi();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterWindowClass(instance, WindowProcedure)) return fail("the desktop takes no window class");
  DWORD style = 0, extended = 0;
  RECT rect{};
  HWND parent = placement_.parent;
  if (parent != nullptr) {
    style = WS_CHILD;
    GetClientRect(parent, &rect);
  } else if (placement_.everyMonitor) {
    // Measured once the process sees the monitors' real pixels.
    style = kFullScreenStyle;
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    rect = {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors_));
    for (RECT& monitor : monitors_) OffsetRect(&monitor, -left, -top);
    if (placement_.topmost) extended = WS_EX_TOPMOST;
    fullScreen_ = true;
  } else {
    LeaveOwnConsole();
    const MONITORINFO monitor = StartMonitor();
    fullScreen_ = options_.fullScreen;
    style = fullScreen_ ? kFullScreenStyle : kWindowedStyle;
    rect = fullScreen_ ? monitor.rcMonitor : WindowedRect(monitor, style);
    windowSized_ = !fullScreen_;
  }
  // Before the window, whose first mouse message may come as it opens.
  GetCursorPos(&mouseStart_);
  // Named by the program alone until the run hands its title in.
  shownTitle_ = "vgademo";
  window_ = CreateWindowExW(extended, kWindowClass, L"vgademo", style, rect.left, rect.top, rect.right - rect.left,
                            rect.bottom - rect.top, parent, nullptr, instance, this);
  if (window_ == nullptr) return fail("the desktop takes no window");
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
  if (timer_ == nullptr) timer_ = CreateWaitableTimerW(nullptr, TRUE, nullptr);
  if (timer_ == nullptr) return fail("no waitable timer");
  if (const HDC dc = GetDC(window_); dc != nullptr) {
    const int hertz = GetDeviceCaps(dc, VREFRESH);
    refreshHertz_ = hertz > 1 ? hertz : kFallbackRefreshHertz;
    ReleaseDC(window_, dc);
  }
  pacer_.emplace(options_.speed, 1'000'000'000 / refreshHertz_, false, Now());
  ShowWindow(window_, SW_SHOW);
  if (parent == nullptr) SetForegroundWindow(window_);
  Draw(true);
  return true;
}

LRESULT CALLBACK Win32Platform::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* platform = reinterpret_cast<Win32Platform*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (platform == nullptr || platform->window_ != window) return DefWindowProcW(window, message, wParam, lParam);
  return platform->Handle(message, wParam, lParam);
}

// Only notes what happened: the run acts on it between messages, where an
// ending may be thrown.
LRESULT Win32Platform::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: closed_ = true; return 0;
    case WM_SIZE:
      sizeChanged_ = true;
      redraw_ = true;
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window_, &paint);
      EndPaint(window_, &paint);
      Draw(true);
      return 0;
    }
    case WM_SETCURSOR:
      if (fullScreen_ && LOWORD(lParam) == HTCLIENT) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEMOVE:
      EndOnInput(message);
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (placement_.endOnInput) {
        EndOnInput(message);
        return 0;
      }
      // Alt+F4 closes the window, as it closes any.
      if (message == WM_SYSKEYDOWN && wParam == VK_F4) break;
      KeyDown(wParam, lParam);
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Windows gives PrintScreen its release alone.
      if (wParam == VK_SNAPSHOT && placement_.parent == nullptr && printScreen_) printScreen_();
      if (message == WM_SYSKEYUP) return 0;  // no menu for Alt or F10
      break;
    case WM_CHAR:
      if (placement_.parent == nullptr && !placement_.endOnInput) {
        keys_.translator().Text(Utf16UnitText(static_cast<char16_t>(wParam), pendingUnit_));
      }
      return 0;
    case WM_SYSCHAR: return 0;  // Alt with a key is the translation's, not a menu's
    default: break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32Platform::EndOnInput(UINT message) {
  if (!placement_.endOnInput) return;
  POINT mouse{};
  if (message == WM_MOUSEMOVE && GetCursorPos(&mouse) && std::abs(mouse.x - mouseStart_.x) <= kMouseSlack &&
      std::abs(mouse.y - mouseStart_.y) <= kMouseSlack) {
    return;
  }
  closed_ = true;
  anyKey_ = true;  // which answers the fault screen too
}

void Win32Platform::KeyDown(WPARAM key, LPARAM flags) {
  // Keys typed into another program's window are not the program's.
  if (placement_.parent != nullptr) return;
  const bool repeat = (flags & (1 << 30)) != 0;
  const bool alt = GetKeyState(VK_MENU) < 0;
  if (key == VK_RETURN && alt && GetKeyState(VK_CONTROL) >= 0) {
    if (!repeat) ToggleFullScreen();
    return;
  }
  if (key == VK_SNAPSHOT) return;
  // AltGr is right Alt with a left Ctrl that Windows adds: only a right
  // Ctrl pressed beside it counts.
  const bool altGr = GetKeyState(VK_RMENU) < 0;
  Win32KeyEvent event{static_cast<std::uint8_t>((flags >> 16) & 0xFF), ((flags >> 24) & 1) != 0,
                      MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_CHAR)};
  event.shift = GetKeyState(VK_SHIFT) < 0;
  event.ctrl = altGr ? GetKeyState(VK_RCONTROL) < 0 : GetKeyState(VK_CONTROL) < 0;
  event.leftAlt = GetKeyState(VK_LMENU) < 0;
  event.numLock = (GetKeyState(VK_NUMLOCK) & 1) != 0;
  const KeyPress press = Win32KeyPress(event);
  keys_.translator().KeyDown(press);
  if (!repeat && !IsModifierKey(press.usage)) anyKey_ = true;
}

void Win32Platform::ToggleFullScreen() {
  if (placement_.parent != nullptr || placement_.everyMonitor) return;
  if (fullScreen_) {
    SetWindowLongPtrW(window_, GWL_STYLE, kWindowedStyle | WS_VISIBLE);
    if (windowSized_) {
      SetWindowPlacement(window_, &windowed_);
    } else {
      // A window that started full screen takes the size --window gives.
      MONITORINFO monitor{};
      monitor.cbSize = sizeof monitor;
      GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
      const RECT rect = WindowedRect(monitor, kWindowedStyle);
      SetWindowPos(window_, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_FRAMECHANGED);
      windowSized_ = true;
    }
    SetWindowPos(window_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  } else {
    windowed_.length = sizeof windowed_;
    GetWindowPlacement(window_, &windowed_);
    windowSized_ = true;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    SetWindowLongPtrW(window_, GWL_STYLE, kFullScreenStyle | WS_VISIBLE);
    const RECT& rect = monitor.rcMonitor;
    SetWindowPos(window_, HWND_TOP, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_FRAMECHANGED);
  }
  fullScreen_ = !fullScreen_;
  sizeChanged_ = true;
  redraw_ = true;
}

void Win32Platform::TakeMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // What the messages ran (an input method's DLL, the imaging component on
  // PrintScreen) may leave the x87 at another precision: the effects go on
  // at their own.
  if (!ExtendedPrecisionInUse()) UseExtendedPrecision();
  EndRunOnStopSignal();
  if (closed_) throw RunEnded{EndReason::WindowClosed, kSuccessStatus};
  // A preview ends with the window it is shown in.
  if (placement_.parent != nullptr && !IsWindow(placement_.parent)) {
    throw RunEnded{EndReason::WindowClosed, kSuccessStatus};
  }
  if (!IsWindow(window_)) {
    std::fputs("vgademo: the window was destroyed\n", stderr);
    const RunEnded ending{showingFault_ ? EndReason::Fault : EndReason::DisplayLost, kNoDisplayStatus};
    throw RunEnded{ending.reason, displayLost_ ? displayLost_(ending) : ending.status};
  }
}

void Win32Platform::PumpEvents() {
  TakeMessages();
  ShowTitle();
  // A minimised window pauses the run where it stands, as nobody sees it:
  // the messages, a stop signal or a second end each wait.
  while (IsIconic(window_) && !keys_.EscapeWaiting()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
    TakeMessages();
    redraw_ = true;
  }
}

void Win32Platform::ShowTitle() {
  if (placement_.parent != nullptr || !title_) return;
  if (const std::string_view title = title_(); title != shownTitle_) {
    shownTitle_ = title;
    SetWindowTextW(window_, Widened(shownTitle_).c_str());
  }
}

Nanos Win32Platform::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Win32Platform::SleepUntil(Nanos deadline) {
  for (;;) {
    PumpEvents();
    const Nanos now = Now();
    if (now >= deadline || keys_.EscapeWaiting()) return;
    // Asleep until the timer or a message, which the next turn takes in.
    LARGE_INTEGER due;
    due.QuadPart = -std::max<Nanos>((deadline - now) / 100, 1);
    if (SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
      MsgWaitForMultipleObjectsEx(1, &timer_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    } else {
      MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>((deadline - now + 999'999) / 1'000'000), QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE);
    }
  }
}

void Win32Platform::AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) {
  screen_ = &screen;
  damage_.Add(screen.damage);
  if (pacer_->Charge(request, pixels)) pacer_->Check(*this);
}

void Win32Platform::FillTypeAhead(TypeAhead& typeAhead) { keys_.FillTypeAhead(typeAhead); }

void Win32Platform::AfterPoll(std::uint64_t) {
  if (pacer_->ChargePoll()) pacer_->Check(*this);
}

void Win32Platform::HoldUntil(std::int64_t deadline) {
  SleepUntil(deadline);
  pacer_->Check(*this);
}

void Win32Platform::PaceAt(std::optional<double> speed) {
  pacer_.emplace(speed, 1'000'000'000 / refreshHertz_, false, Now());
}

std::int32_t Win32Platform::TimeOfDayHundredths() { return TickHundredths(clock_.MicrosSinceMidnight()); }

void Win32Platform::Present() {
  if ((damage_.empty() && !redraw_) || keys_.EscapeWaiting()) return;
  Draw(redraw_);
  damage_.Clear();
  redraw_ = false;
}

void Win32Platform::ReleasePictures() {
  for (const Picture& picture : pictures_) DeleteObject(picture.bitmap);
  pictures_.clear();
  if (memory_ != nullptr) DeleteDC(memory_);
  memory_ = nullptr;
}

void Win32Platform::Resized() {
  sizeChanged_ = false;
  ReleasePictures();
  RECT client{};
  GetClientRect(window_, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  std::vector<RECT> areas = monitors_;
  if (areas.empty()) areas.push_back(client);
  memory_ = CreateCompatibleDC(nullptr);
  for (const RECT& area : areas) {
    if (area.right <= area.left || area.bottom <= area.top) continue;
    PictureRect place = FitPicture(area.right - area.left, area.bottom - area.top, options_.scale);
    place.x += area.left;
    place.y += area.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = place.width;
    info.bmiHeader.biHeight = -place.height;  // top-down, as the picture's rows run
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) continue;  // that area stays black
    pictures_.push_back({place, ScaledPicture(place.width, place.height), bitmap, static_cast<std::uint32_t*>(bits)});
  }
}

void Win32Platform::Draw(bool whole) {
  if (window_ == nullptr) return;
  if (sizeChanged_) {
    Resized();
    whole = true;
  }
  const HDC dc = GetDC(window_);
  if (dc == nullptr) return;
  if (!faultScreen_.empty()) whole = true;
  if (whole) {
    RECT client{};
    GetClientRect(window_, &client);
    for (const Picture& picture : pictures_) {
      const PictureRect& place = picture.place;
      ExcludeClipRect(dc, place.x, place.y, place.x + place.width, place.y + place.height);
    }
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectClipRgn(dc, nullptr);
  }
  GdiFlush();
  // The same screen in each picture.
  for (Picture& picture : pictures_) {
    const auto pitch = static_cast<std::size_t>(picture.place.width);
    std::vector<PictureRect> areas;
    if (!faultScreen_.empty()) {
      picture.scaled.Draw(faultScreen_.data(), picture.pixels, pitch);
    } else if (whole) {
      picture.scaled.Draw(*screen_, picture.pixels, pitch);
    } else {
      areas = picture.scaled.Draw(*screen_, damage_, picture.pixels, pitch);
    }
    if (whole) areas = {{0, 0, picture.place.width, picture.place.height}};
    const HGDIOBJ previous = SelectObject(memory_, picture.bitmap);
    for (const PictureRect& area : areas) {
      BitBlt(dc, picture.place.x + area.x, picture.place.y + area.y, area.width, area.height, memory_, area.x, area.y,
             SRCCOPY);
    }
    SelectObject(memory_, previous);
  }
  ReleaseDC(window_, dc);
}

void Win32Platform::ShowFault(const Screen& screen, std::string_view message) {
  WriteFaultPrompt(message);
  showingFault_ = true;
  if (window_ == nullptr) return;
  screen_ = &screen;
  try {
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    ConvertScreen(screen, picture.data(), kScreenWidth);
    DrawFaultText(message, picture.data(), kScreenWidth);
    faultScreen_ = std::move(picture);
  } catch (...) {
    // Without memory for the picture the prompt is on standard error alone.
  }
  Draw(true);
  // Keys typed before the fault do not answer the prompt.
  MSG waiting;
  while (PeekMessageW(&waiting, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  anyKey_ = false;
  while (!anyKey_) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kFaultWaitMillis, QS_ALLINPUT);
    TakeMessages();
    if (sizeChanged_) Draw(true);
  }
}

void Win32Platform::RestoreStartMode() {
  ReleasePictures();
  if (window_ != nullptr) {
    const HWND window = window_;
    window_ = nullptr;  // its last messages go to the default procedure
    DestroyWindow(window);
  }
  if (timer_ != nullptr) CloseHandle(timer_);
  timer_ = nullptr;
  ReleaseStopSignals();
}

}  // namespace vgademo
