#pragma once
// The window platform, on SDL2 (Debian libsdl2-dev), for X11 or Wayland: the
// screen full screen on the desktop's resolution or in a resizable window,
// sharp and at 4:3 with a black border; drawing paced like a PC of the early
// 1990s (see pacer.h); the keyboard through the user's layout; the local
// time of day in PC timer ticks; the fault screen. Needs a display.
#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/pacer.h"
#include "platform/common/pc_clock.h"
#include "platform/common/live_keys.h"
#include "platform/sdl/presenter.h"
#include "platform/common/window_platform.h"
#include "platform/common/window_options.h"

namespace vgademo {

class SdlPlatform final : public WindowPlatform, private PaceHost {
 public:
  // The open window showing a black screen, or nullptr with a one-line
  // reason and the exit status when there is no display to open or no
  // existing window to draw into.
  static std::unique_ptr<SdlPlatform> Open(const WindowOptions& options, std::string& error, int& status);
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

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

 private:
  explicit SdlPlatform(const WindowOptions& options);
  bool OpenWindow(std::string& error, int& status);
  // The window: the program's own, or another client's (options_.existing).
  bool CreateOwnWindow(const SDL_Rect& monitor, int display, const SDL_DisplayMode& desktop, std::string& error);
  bool TakeExistingWindow(std::string& error, int& status);

  Nanos Now() override;
  void SleepUntil(Nanos deadline) override;
  void Present() override;
  void PumpEvents() override;

  void Handle(const SDL_Event& event);
  // Whether the window is unmapped, minimised or wholly covered, or the
  // monitor sleeps.
  bool Unseen() const;
  void WaitUntilSeen();
  // Acts on a host key (see HostKeyOf), once however long it is held; false
  // for any other key.
  bool ActOnHostKey(const SDL_KeyboardEvent& key);
  void ToggleFullScreen();
  // The monitors changed: the root's pictures laid anew on those there are,
  // and a full screen whose monitor went moved onto one that remains.
  void FollowMonitors();
  void ShowTitle();
  // The picture as it stands, in its place; windowChanged draws the border
  // too.
  void Draw(bool windowChanged);

  WindowOptions options_;
  std::function<int(const RunEnded&)> displayLost_;
  std::function<std::string_view()> title_;
  std::function<void()> printScreen_;
  std::string shownTitle_;    // the title the window has
  bool windowSized_ = false;  // the window has had a size of its own, out of full screen
  bool showingFault_ = false;
  bool started_ = false;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<Presenter> presenter_;
  std::optional<Pacer> pacer_;

  const Screen* screen_;                   // the services' screen, known from the first request
  std::vector<std::uint32_t> faultScreen_;  // the fault's picture, once it shows
  Damage damage_;                          // since the screen was last shown
  bool redraw_ = true;                     // the window needs the picture again
  bool monitorAsleep_ = false;
  std::vector<SDL_Rect> monitors_;  // as last told
  SDL_Rect shownOn_{};              // the monitor the full screen was put on
  bool monitorsChanged_ = false;
  Nanos monitorChecked_ = 0;

  LiveKeys keys_;
  LocalClock clock_;
  int refreshHertz_ = 60;
};

}  // namespace vgademo
