#pragma once
// The screensaver's platform on Windows: over every monitor until the user
// moves (/s), or inside another window while that window lasts (/p). It
// reads no key for the program: any key, a click or a move of the mouse
// ends it, and the effects move on by themselves (--cycle).
#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/pacer.h"
#include "platform/common/pc_clock.h"
#include "platform/common/picture.h"
#include "services/damage.h"
#include "services/platform.h"

namespace vgademo {

// The window class of the saver's windows, by which a test finds a preview.
inline constexpr wchar_t kSaverWindowClass[] = L"vgademo saver";

// How far the mouse may move from where it was when the saver started
// before the move ends it: a mouse on a desk jitters by a pixel or two.
inline constexpr int kMouseSlack = 4;

class SaverPlatform final : public Platform, private PaceHost {
 public:
  // Over every monitor (preview nullptr), or filling the window `preview`;
  // nullptr with the reason and the exit status when the window cannot be
  // made, or `preview` names no window.
  static std::unique_ptr<SaverPlatform> Open(HWND preview, std::optional<double> speed, PictureScale scale,
                                             std::string& error, int& status);
  ~SaverPlatform() override;
  SaverPlatform(const SaverPlatform&) = delete;
  SaverPlatform& operator=(const SaverPlatform&) = delete;

  void AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) override;
  void FillTypeAhead(TypeAhead&) override {}
  void AfterPoll(std::uint64_t pollNumber) override;
  std::int32_t TimeOfDayHundredths() override;
  void ShowFault(const Screen& screen, std::string_view message) override;
  void RestoreStartMode() override;

 private:
  // One picture: the same screen on each monitor, at the fill rule there.
  struct Picture {
    PictureRect place;  // in the window's client area
    ScaledPicture scaled;
    HBITMAP bitmap = nullptr;
    std::uint32_t* pixels = nullptr;  // the bitmap's, top row first
  };

  SaverPlatform(HWND preview, std::optional<double> speed, PictureScale scale);
  bool Create(std::string& error);
  void AddPicture(const RECT& area, PictureScale scale);
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void EndOnMouseAt(POINT where);
  // Takes the window's messages in; true once the saver is to end.
  bool TakeMessages();
  void Draw(bool whole);

  Nanos Now() override;
  void SleepUntil(Nanos deadline) override;
  void Present() override;
  void PumpEvents() override;

  HWND preview_;
  std::optional<double> speed_;
  PictureScale scale_;
  bool timerFine_ = false;
  HWND window_ = nullptr;
  HDC memory_ = nullptr;
  std::vector<Picture> pictures_;
  std::optional<Pacer> pacer_;
  LocalClock clock_;
  const Screen* screen_ = nullptr;
  Damage damage_;
  bool redraw_ = true;
  std::vector<std::uint32_t> faultPicture_;
  POINT mouseStart_{};
  bool ending_ = false;
};

// Tells the user why the saver does not run: on standard error where it
// has one (a command line ran it), else in a message box (it was run by
// hand, from the desktop).
void TellUser(const std::string& message);
// A line for whoever watches: on standard error where there is one, and to
// the debugger's output; never a box over the screen the saver covers.
void Note(const std::string& message);

}  // namespace vgademo
