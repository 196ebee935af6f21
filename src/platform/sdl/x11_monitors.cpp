/*
 * Lists the monitors over a short-lived connection of its own, while the other functions use the
 * connection SDL holds for its window. FollowX11Monitors must get through first: it stores the
 * event base that X11MonitorsChanged compares with, and until then no event counts as a change.
 * MoveX11Window depends on neither.
 */
#include "platform/sdl/x11_monitors.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

namespace vgademo {
namespace {

// RandR's first event code on SDL's connection; -1 until asked for.
int gRandrEvents = -1;

}  // namespace

std::optional<std::vector<SDL_Rect>> X11Monitors() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  std::vector<SDL_Rect> monitors;
  int count = 0;
  // Without active Xinerama heads is null and the list stays empty, which is not the nullopt of a
  // failed open.
  if (XineramaScreenInfo* heads = XineramaIsActive(display) ? XineramaQueryScreens(display, &count) : nullptr) {
    for (int i = 0; i < count; ++i) monitors.push_back({heads[i].x_org, heads[i].y_org, heads[i].width, heads[i].height});
    XFree(heads);
  }
  XCloseDisplay(display);
  return monitors;
}

void FollowX11Monitors(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  int events = 0, errors = 0;
  if (!XRRQueryExtension(display, &events, &errors)) return;
  gRandrEvents = events;
  // SDL asks for the outputs' news on the same window, and the one
  // selection of a client there holds both its and these.
  XRRSelectInput(display, DefaultRootWindow(display),
                 RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
  XFlush(display);
  // SDL leaves these events off by default.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool X11MonitorsChanged(const SDL_Event& event) {
  const SDL_SysWMmsg* message = event.syswm.msg;
  if (gRandrEvents < 0 || message == nullptr || message->subsystem != SDL_SYSWM_X11) return false;
  // A copy, because the message is const and XRRUpdateConfiguration takes a mutable event.
  XEvent x = message->msg.x11.event;
  // With a base of 89, type 89 is the screen change and 90 the RRNotify that carries CRTC and
  // output changes.
  if (x.type != gRandrEvents + RRScreenChangeNotify && x.type != gRandrEvents + RRNotify) return false;
  XRRUpdateConfiguration(&x);
  return true;
}

void MoveX11Window(SDL_Window* window, const SDL_Rect& onto) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XMoveResizeWindow(info.info.x11.display, info.info.x11.window, onto.x, onto.y, static_cast<unsigned>(onto.w),
                    static_cast<unsigned>(onto.h));
  // Sends the queued request now, without waiting for its effect.
  XFlush(info.info.x11.display);
}

}  // namespace vgademo
