/*
 * Starts one virtual X server at the first call and keeps it for the process, steering SDL to it
 * through the environment. Name, process and refresh rate all come from that one instance.
 */
#include "display.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "support/xvfb_session.h"

namespace vgademo::bench {

namespace {

const testing::VirtualDisplay& Started() {
  static const auto display = [] {
    auto started = std::make_unique<testing::VirtualDisplay>();
    if (started->error().empty()) {
      // SDL chooses its video driver when its video subsystem starts, so these changes must come
      // before that.
      setenv("DISPLAY", started->name().c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("SDL_VIDEODRIVER");
    }
    return started;
  }();
  return *display;
}

}  // namespace

std::string BenchDisplay(std::string& error) {
  error = Started().error();
  return error.empty() ? Started().name() : std::string();
}

pid_t BenchDisplayServer() { return Started().error().empty() ? Started().pid() : -1; }

int RefreshHertz() {
  constexpr int kFallbackHertz = 60;  // as the window assumes when the display names none
  std::string error;
  // BenchDisplay runs first, so the rate is read from the virtual display.
  if (BenchDisplay(error).empty() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return kFallbackHertz;
  SDL_DisplayMode mode{};
  const int hertz =
      SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : kFallbackHertz;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return hertz;
}

}  // namespace vgademo::bench
