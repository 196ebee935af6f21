#pragma once
// A window platform as the vgademo command reaches it: the platform
// interface and what the command hands a window besides. The SDL window is
// built as a module of its own (vgademo-window.so) that only a window run
// loads, so that a headless run maps no display library; nothing here needs
// SDL.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/common/window_options.h"
#include "services/platform.h"

namespace vgademo {

class WindowPlatform : public Platform {
 public:
  // Where the connection to the display is lost, the run cannot go on to
  // its end: this writes what it leaves behind, for the ending given, and
  // returns the exit status. Without it the status is kNoDisplayStatus.
  virtual void OnDisplayLost(std::function<int(const RunEnded&)> finish) = 0;
  // The window's title as the run goes on, read while the window takes its
  // events in: it names the effect that runs.
  virtual void FollowTitle(std::function<std::string_view()> title) = 0;
  // What PrintScreen does.
  virtual void OnPrintScreen(std::function<void()> save) = 0;
  // The display's refresh rate, which the frames of a recording follow.
  virtual int refreshHertz() const = 0;
  // A playback's pace, for a window opened unpaced: holds the drawing until
  // `deadline` (nanoseconds of std::chrono::steady_clock), taking events in,
  // then shows it if a frame is due. Returns at once when Escape waits.
  virtual void HoldUntil(std::int64_t deadline) = 0;
  // From now on the drawing is paced at `speed` times the classic pace
  // (nullopt: unpaced): the user's run, once a playback hands over.
  virtual void PaceAt(std::optional<double> speed) = 0;
};

// The module's one entry, looked up by this name: the open window showing a
// black screen, or nullptr with a one-line reason and the exit status when
// there is no display to open or no existing window to draw into.
inline constexpr char kOpenWindowEntry[] = "vgademo_open_window";
using OpenWindowFunction = WindowPlatform* (*)(const WindowOptions& options, std::string& error, int& status);

}  // namespace vgademo
