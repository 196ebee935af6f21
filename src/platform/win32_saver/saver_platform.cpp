/*
 * Runs the program's picture in a window over the whole desktop, with one picture per monitor, or
 * in a child window inside a given preview window. Open builds the window, the pictures and the
 * pacer. After that, AfterRequest and AfterPoll charge the run's work to the pacer and hand it
 * this object as its host for time, waits, messages and drawing. Window messages only set flags:
 * redraw_ is taken up by the next drawing, and ending_ is turned by PumpEvents into a thrown
 * RunEnded or by ShowFault into a plain return. RestoreStartMode gives everything back, and the
 * destructor calls it too.
 */
#include "platform/win32_saver/saver_platform.h"

#include <mmsystem.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/common/fault_screen.h"
#include "platform/win32_saver/wide_text.h"
#include "services/exit_status.h"

namespace vgademo {
namespace {

constexpr int kFallbackRefreshHertz = 60;
constexpr DWORD kFaultWaitMillis = 100;

// A windowed program may be started with no standard error at all, so the handle can be null,
// invalid or of no known kind; each of these counts as having none.
bool HasStandardError() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  return error != nullptr && error != INVALID_HANDLE_VALUE && GetFileType(error) != FILE_TYPE_UNKNOWN;
}

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kSaverWindowClass;
  // The program's icon, where the executable has one.
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  RegisterClassExW(&windowClass);  // fails harmlessly when a run before this one registered it
}

// The list travels through the LPARAM as a pointer to the caller's vector. Returning TRUE keeps
// the enumeration going to the next monitor.
BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT area, LPARAM list) {
  reinterpret_cast<std::vector<RECT>*>(list)->push_back(*area);
  return TRUE;
}

}  // namespace

// Without standard error this blocks in a message box until the user answers it; Note never does,
// so it suits messages that must not hold up the run.
void TellUser(const std::string& message) {
  if (HasStandardError()) {
    std::fprintf(stderr, "vgademo: %s\n", message.c_str());
    std::fflush(stderr);
  } else {
    MessageBoxW(nullptr, Widened(message).c_str(), L"vgademo", MB_OK | MB_ICONERROR);
  }
}

void Note(const std::string& message) {
  OutputDebugStringW(Widened("vgademo: " + message + "\n").c_str());
  if (HasStandardError()) {
    std::fprintf(stderr, "vgademo: %s\n", message.c_str());
    std::fflush(stderr);
  }
}

// Fills error and status only when it returns nullptr. A preview handle that is no window is a
// usage error, while a window that cannot be made is a display error.
std::unique_ptr<SaverPlatform> SaverPlatform::Open(HWND preview, std::optional<double> speed, PictureScale scale,
                                                   std::string& error, int& status) {
  if (preview != nullptr && !IsWindow(preview)) {
    error = "/p " + std::to_string(reinterpret_cast<std::uintptr_t>(preview)) + " names no window";
    status = kUsageStatus;
    return nullptr;
  }
  // Owned before Create runs, so that a failure there still passes through the destructor, which
  // ends the timer period the constructor began.
  std::unique_ptr<SaverPlatform> platform(new SaverPlatform(preview, speed, scale));
  if (!platform->Create(error)) {
    status = kNoDisplayStatus;
    return nullptr;
  }
  return platform;
}

SaverPlatform::SaverPlatform(HWND preview, std::optional<double> speed, PictureScale scale)
    : preview_(preview), speed_(speed), scale_(scale) {
  // Paced waits are whole milliseconds: the system's timer at its finest,
  // so that a wait for the next frame is not rounded up to the next tick.
  timeBeginPeriod(1);
  timerFine_ = true;
}

SaverPlatform::~SaverPlatform() { RestoreStartMode(); }

// Must succeed before any request or poll is charged: pacer_ is filled on the last step and is
// used unchecked after that.
bool SaverPlatform::Create(std::string& error) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterWindowClass(instance, WindowProcedure);
  if (preview_ != nullptr) {
    RECT client{};
    GetClientRect(preview_, &client);
    // Passing this as the last argument is what lets WindowProcedure find the object, as messages
    // arrive before CreateWindowExW returns.
    window_ = CreateWindowExW(0, kSaverWindowClass, L"vgademo", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                              client.right, client.bottom, preview_, nullptr, instance, this);
    if (window_ != nullptr) AddPicture(client, scale_);
  } else {
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // Before the window, whose first mouse message comes as it is made.
    GetCursorPos(&mouseStart_);
    window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kSaverWindowClass, L"vgademo", WS_POPUP | WS_VISIBLE,
                              left, top, width, height, nullptr, nullptr, instance, this);
    if (window_ != nullptr) {
      std::vector<RECT> monitors;
      EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
      if (monitors.empty()) monitors.push_back({left, top, left + width, top + height});
      // Monitors come in desktop coordinates, but pictures are placed in the window's. With a
      // second monitor left of the main one, left may be -1920: the area from -1920 to 0 becomes 0
      // to 1920, and the main monitor then starts at 1920.
      for (RECT monitor : monitors) {
        OffsetRect(&monitor, -left, -top);
        AddPicture(monitor, scale_);
      }
      SetForegroundWindow(window_);
      SetFocus(window_);
    }
  }
  if (window_ == nullptr) {
    error = "cannot open the screensaver's window (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  memory_ = CreateCompatibleDC(nullptr);
  const HDC screen = GetDC(window_);
  const int hertz = GetDeviceCaps(screen, VREFRESH);
  ReleaseDC(window_, screen);
  // The frame period is in whole nanoseconds: 60 Hz gives 16,666,666. A driver may report 0 or 1
  // for its default rate, which is no real frequency, so the fallback is used then.
  pacer_.emplace(speed_, 1'000'000'000 / (hertz > 1 ? hertz : kFallbackRefreshHertz), false, Now());
  return true;
}

// Fits one picture into an area given in window coordinates. Sizes are kept to at least 1, since
// an empty preview window would otherwise ask for a bitmap of no size. The pixels belong to the
// bitmap and go when it is deleted.
void SaverPlatform::AddPicture(const RECT& area, PictureScale scale) {
  const int width = std::max<int>(1, area.right - area.left), height = std::max<int>(1, area.bottom - area.top);
  PictureRect place = FitPicture(width, height, scale);
  place.width = std::max(1, place.width);
  place.height = std::max(1, place.height);
  place.x += area.left;
  place.y += area.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = place.width;
  info.bmiHeader.biHeight = -place.height;  // top row first, as the picture is drawn
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (bitmap == nullptr) return;  // that monitor stays black
  pictures_.push_back(Picture{place, ScaledPicture(place.width, place.height), bitmap,
                              static_cast<std::uint32_t*>(pixels)});
}

// Messages that come before WM_NCCREATE find no object and get the default handling. WM_NCDESTROY
// is the window's last message, so the pointer is cleared there and the object is not reached
// through a dead window.
LRESULT CALLBACK SaverPlatform::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* platform = reinterpret_cast<SaverPlatform*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (platform == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  return platform->Handle(window, message, wParam, lParam);
}

// Takes the window as a parameter because window_ is still null while the window is being created.
// It records an ending in ending_ and does not throw, since an exception must not pass through the
// system's dispatch code.
LRESULT SaverPlatform::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool screen = preview_ == nullptr;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // The empty pair marks the window as painted; without it WM_PAINT would keep coming. The
      // drawing itself waits for redraw_ to be seen.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      redraw_ = true;
      return 0;
    }
    case WM_ERASEBKGND: return 1;  // the next drawing paints the borders black
    case WM_SETCURSOR:
      if (!screen) break;
      SetCursor(nullptr);
      return TRUE;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      if (screen) ending_ = true;
      return 0;
    case WM_MOUSEMOVE:
      if (screen) {
        POINT where;
        // The position is asked for in desktop coordinates, like mouseStart_; the one in lParam is
        // relative to the window.
        if (GetCursorPos(&where)) EndOnMouseAt(where);
      }
      return 0;
    case WM_SYSCOMMAND:
      // Not another saver over this one, nor a move or a close of it.
      if (screen && ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER)) return 0;
      break;
    case WM_CLOSE: ending_ = true; return 0;
    case WM_DESTROY:
      // The preview's window took its child with it, or the saver is closing.
      window_ = nullptr;
      ending_ = true;
      return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// Measured per axis from the start, not from the last move, so slow drift adds up. With a slack of
// 4, a move from 100 to 104 is ignored and one to 105 ends the run.
void SaverPlatform::EndOnMouseAt(POINT where) {
  if (std::abs(where.x - mouseStart_.x) > kMouseSlack || std::abs(where.y - mouseStart_.y) > kMouseSlack) {
    ending_ = true;
  }
}

// Empties the thread's queue and tells whether the run is to end. ending_ is never reset, so once
// true the answer stays true.
bool SaverPlatform::TakeMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) ending_ = true;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // A window of another process takes no child with it when it goes.
  if (preview_ != nullptr && !IsWindow(preview_)) ending_ = true;
  return ending_;
}

// Keeps a pointer to the screen, not a copy, so the screen must outlive later drawing. Damage
// gathers over requests until Present draws it.
void SaverPlatform::AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) {
  screen_ = &screen;
  damage_.Add(screen.damage);
  if (pacer_->Charge(request, pixels)) pacer_->Check(*this);
}

void SaverPlatform::AfterPoll(std::uint64_t) {
  if (pacer_->ChargePoll()) pacer_->Check(*this);
}

std::int32_t SaverPlatform::TimeOfDayHundredths() { return TickHundredths(clock_.MicrosSinceMidnight()); }

// A steady clock, so that setting the system's time does not stretch or cut a wait.
Nanos SaverPlatform::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SaverPlatform::SleepUntil(Nanos deadline) {
  for (;;) {
    PumpEvents();
    const Nanos now = Now();
    if (now >= deadline) return;
    // Woken early by any message, which the next turn takes in.
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>((deadline - now + 999'999) / 1'000'000), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
}

void SaverPlatform::PumpEvents() {
  if (TakeMessages()) throw RunEnded{EndReason::WindowClosed, kSuccessStatus};
}

// The damage is cleared only after Draw has gone through all the pictures, as each one needs the
// same damage.
void SaverPlatform::Present() {
  if (damage_.empty() && !redraw_) return;
  Draw(redraw_);
  damage_.Clear();
  redraw_ = false;
}

void SaverPlatform::Draw(bool whole) {
  if (window_ == nullptr || screen_ == nullptr) return;
  const HDC target = GetDC(window_);
  if (whole) {
    // The borders about the pictures, black.
    RECT client;
    GetClientRect(window_, &client);
    // The pictures are cut out of the clip region so that the black fill does not flicker over
    // them. Restoring it is needed, or the copies below would be clipped away.
    const int saved = SaveDC(target);
    for (const Picture& picture : pictures_) {
      ExcludeClipRect(target, picture.place.x, picture.place.y, picture.place.x + picture.place.width,
                      picture.place.y + picture.place.height);
    }
    FillRect(target, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RestoreDC(target, saved);
  }
  for (Picture& picture : pictures_) {
    // Rows of 32-bit pixels need no padding in a bitmap, so the pitch is just the width.
    const auto pitch = static_cast<std::size_t>(picture.place.width);
    std::vector<PictureRect> areas;
    if (!faultPicture_.empty()) {
      picture.scaled.Draw(faultPicture_.data(), picture.pixels, pitch);
    } else if (whole) {
      picture.scaled.Draw(*screen_, picture.pixels, pitch);
    } else {
      areas = picture.scaled.Draw(*screen_, damage_, picture.pixels, pitch);
    }
    if (whole || !faultPicture_.empty()) areas = {PictureRect{0, 0, picture.place.width, picture.place.height}};
    GdiFlush();
    const HGDIOBJ before = SelectObject(memory_, picture.bitmap);
    for (const PictureRect& area : areas) {
      BitBlt(target, picture.place.x + area.x, picture.place.y + area.y, area.width, area.height, memory_, area.x,
             area.y, SRCCOPY);
    }
    // A bitmap still selected into a device context cannot be deleted, so the former one is put
    // back for RestoreStartMode to succeed.
    SelectObject(memory_, before);
  }
  ReleaseDC(window_, target);
}

// Calls TakeMessages and not PumpEvents, so an ending returns from here instead of throwing. Once
// faultPicture_ is filled, Draw shows it in place of the screen.
void SaverPlatform::ShowFault(const Screen& screen, std::string_view message) {
  WriteFaultPrompt(message);
  screen_ = &screen;
  try {
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    ConvertScreen(screen, picture.data(), kScreenWidth);
    DrawFaultText(message, picture.data(), kScreenWidth);
    faultPicture_ = std::move(picture);
  } catch (...) {
    // Without memory for the picture the prompt is on standard error alone.
  }
  Draw(true);
  // The saver's own ending answers the prompt: a key, a click, the mouse
  // moved, or the preview's window gone.
  while (!TakeMessages()) {
    if (redraw_) Draw(true);
    redraw_ = false;
    MsgWaitForMultipleObjectsEx(0, nullptr, kFaultWaitMillis, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

// May be called more than once: each resource is cleared or flagged as it is released, so the
// destructor's later call finds nothing left to do. With window_ null, Draw does nothing.
void SaverPlatform::RestoreStartMode() {
  if (window_ != nullptr) {
    const HWND window = window_;
    DestroyWindow(window);  // its WM_DESTROY forgets it
    window_ = nullptr;
  }
  for (Picture& picture : pictures_) DeleteObject(picture.bitmap);
  pictures_.clear();
  if (memory_ != nullptr) DeleteDC(memory_);
  memory_ = nullptr;
  if (timerFine_) timeEndPeriod(1);
  timerFine_ = false;
}

}  // namespace vgademo
