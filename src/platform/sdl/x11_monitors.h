#pragma once
// The monitors of an X display, numbered as the desktop numbers them, and
// the news that they changed (a monitor plugged in or out, a new mode).
#include <SDL.h>

#include <optional>
#include <vector>

namespace vgademo {

// The monitors of the X display that DISPLAY names, in the desktop's order:
// the heads Xinerama lists, which a RandR server makes from its monitors
// (those `xrandr --listmonitors` lists, from 0) and a server of several
// screens joined by Xinerama from its screens. Empty where the server tells
// of none; nullopt where the display does not open.
std::optional<std::vector<SDL_Rect>> X11Monitors();

// Asks for RandR's news of the screen of SDL's window: from then on
// X11MonitorsChanged tells of it. Nothing where the window is no X window.
void FollowX11Monitors(SDL_Window* window);
// Whether SDL's window-system event (SDL_SYSWMEVENT) tells that the
// monitors changed; it updates Xlib's idea of the screen's size too.
bool X11MonitorsChanged(const SDL_Event& event);

// Moves and sizes SDL's X window onto this rectangle of the screen, as a
// full screen is put on a monitor; nothing where it is no X window.
void MoveX11Window(SDL_Window* window, const SDL_Rect& onto);

}  // namespace vgademo
