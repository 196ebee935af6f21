#include "platform/sdl/x11_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace vgademo {
namespace {

XErrorHandler gPreviousError = nullptr;
XIOErrorHandler gPreviousConnectionError = nullptr;
bool gInstalled = false;
std::function<int()> gConnectionLost;
::Window gWindow = 0;
bool gWindowLost = false;

// A request on the window after another client destroyed it fails with one
// of these, and so, once it is gone, do SDL's requests on the windows that
// failed ones gave it. Any other error is a fault of the request, left to
// the handler before.
int OnError(Display* display, XErrorEvent* error) {
  if (gWindow != 0 && (error->error_code == BadWindow || error->error_code == BadDrawable) &&
      (gWindowLost || error->resourceid == gWindow)) {
    gWindowLost = true;
    return 0;
  }
  return gPreviousError(display, error);
}

int OnConnectionError(Display* display) {
  std::fprintf(stderr, "vgademo: lost the display %s\n", DisplayString(display));
  const int status = gConnectionLost();
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

void InstallX11Handlers(std::function<int()> connectionLost) {
  gConnectionLost = std::move(connectionLost);
  gWindow = 0;
  gWindowLost = false;
  if (gInstalled) return;
  // Before SDL opens the display, so that SDL's own handler, which puts the
  // desktop's mode back, passes errors on to these.
  gPreviousError = XSetErrorHandler(OnError);
  gPreviousConnectionError = XSetIOErrorHandler(OnConnectionError);
  gInstalled = true;
}

void RestoreX11Handlers() {
  if (!gInstalled) return;
  XSetErrorHandler(gPreviousError);
  XSetIOErrorHandler(gPreviousConnectionError);
  gInstalled = false;
  gWindow = 0;
  gConnectionLost = nullptr;
}

void WatchX11Window(SDL_Window* window) {
  gWindow = 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    gWindow = info.info.x11.window;
    // The window's destruction reaches SDL only as a window-system event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
}

void NoteSystemEvent(const SDL_Event& event) {
  const SDL_SysWMmsg* message = event.syswm.msg;
  if (gWindow != 0 && message != nullptr && message->subsystem == SDL_SYSWM_X11 &&
      message->msg.x11.event.type == DestroyNotify && message->msg.x11.event.xdestroywindow.window == gWindow) {
    gWindowLost = true;
  }
}

bool X11WindowLost() { return gWindowLost; }

}  // namespace vgademo
