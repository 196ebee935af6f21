/*
 * Takes the window's Wayland connection from SDL and reads the error libwayland has recorded for
 * it, without a round trip.
 */
#include "platform/sdl/wayland_watch.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

namespace vgademo {

bool WaylandDisplayLost(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
  return wl_display_get_error(info.info.wl.display) != 0;
}

}  // namespace vgademo
