#include "platform/sdl/x11_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "services/shown_text.h"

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
  std::fprintf(stderr, "vgademo: lost the display %s\n", vgademo::Shown(DisplayString(display)).c_str());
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

unsigned long X11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

void WatchX11Window(unsigned long window) {
  gWindow = window;
  // The window's destruction reaches SDL only as a window-system event.
  if (window != 0) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

std::optional<unsigned long> FindX11Window(std::optional<unsigned long> id, std::string& error) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    error = "cannot open the X display";
    return std::nullopt;
  }
  char name[32];
  std::snprintf(name, sizeof name, "0x%lx", id.value_or(0));
  const std::string where = std::string(" on the X display ") + DisplayString(display);
  std::optional<unsigned long> found;
  if (!id) {
    found = DefaultRootWindow(display);
  } else {
    // A window that is not there is an error of the request, reported here
    // rather than by the handler that ends the run.
    static bool failed;
    failed = false;
    const XErrorHandler installed = XSetErrorHandler([](Display*, XErrorEvent*) {
      failed = true;
      return 0;
    });
    XWindowAttributes attributes{};
    const bool got = XGetWindowAttributes(display, *id, &attributes) != 0;
    XSync(display, False);
    XSetErrorHandler(installed);
    if (!got || failed) {
      error = std::string("no window ") + name + where;
    } else if (attributes.c_class == InputOnly) {
      error = std::string("the window ") + name + where + " is input-only: nothing can be drawn in it";
    } else {
      found = *id;
    }
  }
  XCloseDisplay(display);
  return found;
}

void FollowForeignX11Window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return;
  XSelectInput(display, info.info.x11.window,
               attributes.your_event_mask | StructureNotifyMask | ExposureMask);
  XFlush(display);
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
