#pragma once
// Drives the window under a real Wayland compositor, never XWayland: weston
// on its X11 backend inside a private Xvfb (keys by xdotool into weston's X
// window, pictures by weston-screenshooter, titles from weston's protocol
// dump), or sway headless (keys by wtype, pictures by grim, titles and
// closes through its IPC). Each has a runtime folder and socket of its own,
// so that tests run side by side.
#include <sys/types.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/xvfb_session.h"

namespace vgademo::testing {

enum class CompositorKind { Weston, Sway };

const char* NameOf(CompositorKind kind);
// As gtest prints a test's parameter.
inline void PrintTo(CompositorKind kind, std::ostream* out) { *out << NameOf(kind); }

class Compositor {
 public:
  // Its outputs at width x height each, side by side; pixman drawing, no
  // panel, no animation.
  Compositor(CompositorKind kind, int width, int height, int outputs = 1);
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // Empty when the compositor is up; else what went wrong.
  const std::string& error() const { return error_; }
  CompositorKind kind() const { return kind_; }
  // A client's environment: the compositor's socket and runtime folder,
  // SDL's Wayland driver, and no X display.
  const std::vector<std::string>& clientEnvironment() const { return client_; }

  // The output as it shows; nullopt when the tool failed.
  std::optional<Image> Screenshot() const;
  // Waits until a window's title (weston: the last one a client set) starts
  // with `prefix`; false when none did in time.
  bool WaitForTitle(const std::string& prefix, int timeoutSeconds = 20) const;
  // weston: keys pressed into its X window, in xdotool's names.
  void Press(const std::vector<std::string>& keys) const;
  // weston: a click at a point of the output, whose height must leave
  // Xvfb's last row uncovered.
  void Click(int x, int y) const;
  // sway: waits until a keyboard is there (wtype's); false when none came.
  bool WaitForKeyboard() const;
  // sway: asks the program's window to close, as its kill binding does.
  bool CloseWindow() const;
  // Ends the compositor under its clients, as a session's end does.
  void Stop();

 private:
  std::vector<std::string> Tool() const;  // the environment the driving tools run in
  std::string Titles() const;

  CompositorKind kind_;
  std::string error_;
  std::string runtimeDir_;
  std::vector<std::string> client_;
  std::optional<VirtualDisplay> xvfb_;      // weston's
  std::optional<RunningDemo> compositor_;
  std::optional<RunningDemo> protocol_;     // weston-debug's dump of every request
  std::string ipcSocket_;                   // sway's
};

// A run of the program under a compositor: wtype, under sway, started just
// before it with the whole key script (wtype's arguments), since SDL takes
// in no keyboard that appears later.
struct WaylandRun {
  std::optional<RunningDemo> keys;
  std::optional<RunningDemo> demo;

  WaylandRun(const Compositor& compositor, const std::vector<std::string>& args,
             const std::vector<std::string>& swayKeys = {}, const std::string& binary = VGADEMO_BINARY);
};

}  // namespace vgademo::testing
