#pragma once
// How a Wayland compositor can end the window's run from outside: it goes
// away. SDL then posts the same quit event a window close posts; the
// connection's error tells the two apart. Under another video driver it
// stays idle.
#include <SDL.h>

namespace vgademo {

// The connection to the compositor showing the window has failed (the
// compositor ended or dropped this client).
bool WaylandDisplayLost(SDL_Window* window);

}  // namespace vgademo
