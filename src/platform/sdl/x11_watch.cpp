#include "platform/sdl/x11_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/dpms.h>
#include <poll.h>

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
bool gUnmapped = false;  // the watched window, as its map and unmap events last told
bool gObscured = false;  // wholly covered, as its visibility events last told
bool gUncovered = false;  // shown again since last asked

Display* DisplayOf(SDL_Window* window, ::Window* id = nullptr) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  if (id != nullptr) *id = info.info.x11.window;
  return info.info.x11.display;
}

// Asks, for this client, for these events of the window besides those asked
// for already.
void SelectAlso(SDL_Window* window, long mask) {
  ::Window id = 0;
  Display* display = DisplayOf(window, &id);
  if (display == nullptr) return;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, id, &attributes) == 0) return;
  XSelectInput(display, id, attributes.your_event_mask | mask);
  XFlush(display);
}

// A request on the window after another client destroyed it fails with one
// of these, and so, once it is gone, do SDL's requests on the windows that
// failed ones gave it. Any other error is a fault of the request, left to
// the handler before.
int OnError(Display* display, XErrorEvent* error) {
  // When the root window that --root draws into changes size (a monitor
  // goes, a mode changes), SDL asks where it lies in its parent, which a
  // root window has none of; the size it takes in is all that counts.
  if (error->error_code == BadWindow && error->request_code == X_TranslateCoords && error->resourceid == None) return 0;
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
  gUnmapped = gObscured = gUncovered = false;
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
  SelectAlso(window, StructureNotifyMask | ExposureMask | VisibilityChangeMask);
  ::Window id = 0;
  if (Display* display = DisplayOf(window, &id); display != nullptr) {
    XWindowAttributes attributes{};
    gUnmapped = XGetWindowAttributes(display, id, &attributes) != 0 && attributes.map_state == IsUnmapped;
  }
}

void FollowX11Visibility(SDL_Window* window) { SelectAlso(window, VisibilityChangeMask); }

void NoteSystemEvent(const SDL_Event& event) {
  const SDL_SysWMmsg* message = event.syswm.msg;
  if (gWindow == 0 || message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = message->msg.x11.event;
  const bool wasSeen = !gUnmapped && !gObscured;
  if (x.type == DestroyNotify && x.xdestroywindow.window == gWindow) gWindowLost = true;
  if (x.type == UnmapNotify && x.xunmap.window == gWindow) gUnmapped = true;
  if (x.type == MapNotify && x.xmap.window == gWindow) gUnmapped = false;
  if (x.type == VisibilityNotify && x.xvisibility.window == gWindow) {
    gObscured = x.xvisibility.state == VisibilityFullyObscured;
  }
  if (!wasSeen && !gUnmapped && !gObscured) gUncovered = true;
}

bool X11WindowLost() { return gWindowLost; }

bool X11WindowHidden() { return gWindow != 0 && (gUnmapped || gObscured); }

bool X11WindowUncovered() { return std::exchange(gUncovered, false); }

bool X11MonitorAsleep(SDL_Window* window) {
  Display* display = DisplayOf(window);
  int event = 0, error = 0;
  if (display == nullptr || !DPMSQueryExtension(display, &event, &error) || !DPMSCapable(display)) return false;
  CARD16 level = DPMSModeOn;
  BOOL enabled = False;
  return DPMSInfo(display, &level, &enabled) && enabled && level != DPMSModeOn;
}

bool WaitForX11Event(SDL_Window* window, int millis, int alsoFd) {
  Display* display = DisplayOf(window);
  if (display == nullptr) return false;
  // What Xlib has read already is not on the connection any more.
  if (XPending(display) > 0) return true;
  pollfd files[] = {{ConnectionNumber(display), POLLIN, 0}, {alsoFd, POLLIN, 0}};
  poll(files, alsoFd >= 0 ? 2 : 1, millis);
  return true;
}

}  // namespace vgademo
