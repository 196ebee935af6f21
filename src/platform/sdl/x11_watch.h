#pragma once
// How an X display can end the window's run from outside: another client
// destroys the window, or the connection goes (the server ends, or the
// client is killed). The X library's own handlers print a dump and exit with
// status 1 at once, so that nothing of the run is written; these handlers
// note a lost window for the next event pump instead, and end a lost
// connection through a last hook. Under another video driver they stay idle.
#include <SDL.h>

#include <functional>
#include <optional>
#include <string>

namespace vgademo {

// From before SDL opens the display until after it has closed it. When the
// connection is gone no X call can return into the run: after one line on
// standard error, connectionLost writes what the run leaves behind and gives
// the status the process then exits with.
void InstallX11Handlers(std::function<int()> connectionLost);
void RestoreX11Handlers();

// The X id of SDL's window; 0 under another video driver.
unsigned long X11WindowOf(SDL_Window* window);
// The window whose loss ends the run; 0 forgets it.
void WatchX11Window(unsigned long window);

// Another client's window on the X display that DISPLAY names, checked to
// be one that can be drawn into; with no id, the screen's root window. Its
// id, or nullopt with the reason.
std::optional<unsigned long> FindX11Window(std::optional<unsigned long> id, std::string& error);
// SDL asks for no event of a window it did not make: this asks, for this
// client, for those that tell of the window's size, exposure, mapping,
// visibility and destruction, besides what it asked for already. Keys are
// not asked for.
void FollowForeignX11Window(SDL_Window* window);
// For the program's own window, the events that tell it is wholly covered,
// which SDL does not ask for.
void FollowX11Visibility(SDL_Window* window);
// Takes in SDL's window-system events (SDL_SYSWMEVENT), which tell of the
// window's destruction even while nothing is drawn.
void NoteSystemEvent(const SDL_Event& event);
// The display has destroyed the watched window.
bool X11WindowLost();
// The watched window is unmapped or wholly covered, as its events told.
bool X11WindowHidden();
// The watched window was hidden and is seen again since the last call.
bool X11WindowUncovered();
// The monitor is in a power-saving state (the X DPMS Standby, Suspend or
// Off); false where the display has no DPMS or it is disabled. A round trip.
bool X11MonitorAsleep(SDL_Window* window);
// Waits up to `millis` for an event on the window's X connection, or a stop
// signal; false at once where the window is no X window.
bool WaitForX11Event(SDL_Window* window, int millis);

}  // namespace vgademo
