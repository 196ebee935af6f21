#pragma once
// The window platform on Windows, in plain Win32 and GDI: the screen full
// screen on the monitor the program starts on or in a resizable window,
// sharp and at 4:3 with a black border; drawing paced like a PC of the
// early 1990s (see pacer.h), its waits asleep in MsgWaitForMultipleObjects
// on a waitable timer; the keyboard through the user's layout; the local
// time of day in PC timer ticks; the fault screen. Everything runs on the
// thread that opens it, which the window's messages come to.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/live_keys.h"
#include "platform/common/pacer.h"
#include "platform/common/pc_clock.h"
#include "platform/common/picture.h"
#include "platform/common/window_options.h"
#include "platform/common/window_platform.h"

namespace vgademo {

// Where the picture goes: a window of its own (full screen on the monitor
// under the mouse, or a resizable window, as the options say), a popup over
// the whole desktop with a picture on each monitor (the same screen, at the
// scale rule there), or a child filling a given parent window, whose keys
// are not the program's and whose end ends the run.
struct Win32Placement {
  bool everyMonitor = false;
  bool topmost = false;
  HWND parent = nullptr;
  // A screensaver's ending: any key, a click, or the mouse moved further
  // than kMouseSlack from where it was when the window opened. The keys are
  // then not the program's.
  bool endOnInput = false;
};

// How far the mouse may move before it ends a screensaver's run: a mouse on
// a desk jitters by a pixel or two, and a window may hear of a move when it
// opens.
inline constexpr int kMouseSlack = 4;

// The window class of the program's windows, by which a test finds a preview.
inline constexpr wchar_t kWin32WindowClass[] = L"vgademo";

class Win32Platform final : public WindowPlatform, private PaceHost {
 public:
  // The open window showing a black screen, or nullptr with a one-line
  // reason and the exit status.
  static std::unique_ptr<Win32Platform> Open(const WindowOptions& options, const Win32Placement& placement,
                                             std::string& error, int& status);
  ~Win32Platform() override;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;

  void OnDisplayLost(std::function<int(const RunEnded&)> finish) override { displayLost_ = std::move(finish); }
  void FollowTitle(std::function<std::string_view()> title) override { title_ = std::move(title); }
  void OnPrintScreen(std::function<void()> save) override { printScreen_ = std::move(save); }

  void AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) override;
  void FillTypeAhead(TypeAhead& typeAhead) override;
  void AfterPoll(std::uint64_t pollNumber) override;
  std::int32_t TimeOfDayHundredths() override;
  void ShowFault(const Screen& screen, std::string_view message) override;
  void RestoreStartMode() override;

  int refreshHertz() const override { return refreshHertz_; }
  void HoldUntil(std::int64_t deadline) override;
  void PaceAt(std::optional<double> speed) override;

  HWND window() const { return window_; }

 private:
  Win32Platform(const WindowOptions& options, const Win32Placement& placement);
  bool CreateOwnWindow(std::string& error);

  Nanos Now() override;
  void SleepUntil(Nanos deadline) override;
  void Present() override;
  void PumpEvents() override;

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  // Takes the waiting messages in; throws the ending a close or a lost
  // parent makes.
  void TakeMessages();
  void KeyDown(WPARAM key, LPARAM flags);
  void ToggleFullScreen();
  void ShowTitle();
  // The picture as it stands, in its place: only what the damage reaches,
  // unless `whole`, which draws the border too.
  void Draw(bool whole);
  void Resized();
  void ReleasePictures();
  // A screensaver's ending, where the input is one.
  void EndOnInput(UINT message);

  WindowOptions options_;
  Win32Placement placement_;
  std::function<int(const RunEnded&)> displayLost_;
  std::function<std::string_view()> title_;
  std::function<void()> printScreen_;
  std::string shownTitle_;
  HWND window_ = nullptr;
  HANDLE timer_ = nullptr;
  bool fullScreen_ = false;
  WINDOWPLACEMENT windowed_{};  // where the window was before full screen
  bool windowSized_ = false;

  // What the window's messages leave for the next turn of the run.
  bool closed_ = false;
  bool redraw_ = true;
  bool sizeChanged_ = true;
  bool anyKey_ = false;  // for the fault screen: a key that answers its prompt
  char16_t pendingUnit_ = 0;

  // Each picture's place in the window and its pixels, top-down ARGB.
  struct Picture {
    PictureRect place;
    ScaledPicture scaled;
    HBITMAP bitmap;
    std::uint32_t* pixels;
  };
  std::vector<Picture> pictures_;
  // With everyMonitor, the monitors in the window's coordinates.
  std::vector<RECT> monitors_;
  HDC memory_ = nullptr;
  POINT mouseStart_{};

  std::optional<Pacer> pacer_;
  const Screen* screen_;
  std::vector<std::uint32_t> faultScreen_;
  Damage damage_;
  bool showingFault_ = false;

  LiveKeys keys_;
  LocalClock clock_;
  int refreshHertz_ = 60;
};

}  // namespace vgademo
