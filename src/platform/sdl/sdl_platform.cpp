#include "platform/sdl/sdl_platform.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/common/fault_screen.h"
#include "platform/common/picture.h"
#include "platform/posix/stop_signals.h"
#include "services/shown_text.h"
#include "platform/sdl/key_translation.h"
#include "platform/sdl/wayland_watch.h"
#include "platform/sdl/x11_monitors.h"
#include "platform/sdl/x11_watch.h"

namespace vgademo {
namespace {

constexpr int kFallbackRefreshHertz = 60;
constexpr int kFaultWaitMillis = 100;
// How often the monitor's power state is asked for: it sends no event.
constexpr Nanos kMonitorCheckInterval = 1'000'000'000;
// How long a new window's decorations are waited for.
constexpr Nanos kDecorationsWait = 2'000'000'000;

bool Unset(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0';
}

// The video drivers SDL tries, in order: those SDL_VIDEODRIVER names, else
// only the displays the environment names, so that a dead one fails at once
// instead of falling back to a driver that shows nothing, and no probe of an
// absent Wayland prints its own complaint.
std::string VideoDrivers() {
  if (!Unset("SDL_VIDEODRIVER")) return std::getenv("SDL_VIDEODRIVER");
  return Unset("WAYLAND_DISPLAY") ? "x11" : Unset("DISPLAY") ? "wayland" : "x11,wayland";
}

// What a video driver opens, as the messages name it.
std::string DisplayOf(std::string_view driver) {
  if (driver == "x11") {
    return Unset("DISPLAY") ? "an X display with DISPLAY unset"
                            : "the X display " + std::string(std::getenv("DISPLAY"));
  }
  if (driver == "wayland") {
    return Unset("WAYLAND_DISPLAY") ? "a Wayland display with WAYLAND_DISPLAY unset"
                                    : "the Wayland display " + std::string(std::getenv("WAYLAND_DISPLAY"));
  }
  return "a display through SDL's video driver " + std::string(driver);
}

std::string DisplaysOf(std::string_view drivers) {
  std::string displays;
  for (std::size_t end; !drivers.empty(); drivers.remove_prefix(end == drivers.size() ? end : end + 1)) {
    end = std::min(drivers.find(','), drivers.size());
    if (!displays.empty()) displays += " or ";
    displays += DisplayOf(drivers.substr(0, end));
  }
  return displays;
}

// Drivers that run without showing anything anywhere.
bool ShowsNothing(std::string_view driver) { return driver == "dummy" || driver == "evdev" || driver == "offscreen"; }

// What the display libraries write to standard error themselves while SDL
// opens the display (Xlib's "Authorization required", libwayland's
// complaints) is held back: where no display opens it goes into the
// program's one line, and otherwise it is passed on.
class HeldBackErrors {
 public:
  HeldBackErrors() {
    std::fflush(stderr);
    file_ = std::tmpfile();
    if (file_ != nullptr) saved_ = dup(STDERR_FILENO);
    if (saved_ >= 0 && dup2(fileno(file_), STDERR_FILENO) < 0) {
      close(saved_);
      saved_ = -1;
    }
  }
  ~HeldBackErrors() {
    Release();
    if (file_ != nullptr) std::fclose(file_);
  }
  HeldBackErrors(const HeldBackErrors&) = delete;
  HeldBackErrors& operator=(const HeldBackErrors&) = delete;

  // Standard error as it was; what was written to it meanwhile.
  std::string Release() {
    std::string text;
    if (saved_ < 0) return text;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    std::rewind(file_);
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, n);
    return text;
  }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};

// Lines as one: trimmed, the empty ones dropped, joined by "; ".
std::string OneLine(std::string_view text) {
  std::string line;
  for (std::size_t end; !text.empty(); text.remove_prefix(end == text.size() ? end : end + 1)) {
    end = std::min(text.find('\n'), text.size());
    std::string_view part = text.substr(0, end);
    while (!part.empty() && std::isspace(static_cast<unsigned char>(part.front()))) part.remove_prefix(1);
    while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back()))) part.remove_suffix(1);
    if (part.empty()) continue;
    if (!line.empty()) line += "; ";
    line += part;
  }
  return line;
}

// A GL driver maps far more address space than it uses (the software
// rasterizer starts a thread per core, each with a large stack), and where
// a limit stops it, it crashes instead of failing. Under a limit only SDL's
// own software renderer is used, which needs no GL at all.
bool AddressSpaceLimited() {
  rlimit limit{};
  return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// Another client destroyed the window: the run ends through its usual path,
// so that what it leaves behind is still written.
[[noreturn]] void EndForLostWindow() {
  std::fputs("vgademo: the display destroyed the window\n", stderr);
  throw RunEnded{EndReason::DisplayLost, kNoDisplayStatus};
}

// SDL tells of a lost compositor as of a closed window: the run ends as for a
// lost X display, its outputs written.
void EndIfWaylandLost(SDL_Window* window) {
  if (!WaylandDisplayLost(window)) return;
  std::fprintf(stderr, "vgademo: lost the Wayland display %s\n",
               Shown(Unset("WAYLAND_DISPLAY") ? "wayland-0" : std::getenv("WAYLAND_DISPLAY")).c_str());
  throw RunEnded{EndReason::DisplayLost, kNoDisplayStatus};
}

// The monitors, in the desktop's order. X's own list: SDL's displays are
// RandR's outputs, which a server of screens joined by Xinerama has only for
// its first.
std::vector<SDL_Rect> Monitors() {
  std::vector<SDL_Rect> monitors;
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") monitors = X11Monitors().value_or(monitors);
  if (!monitors.empty()) return monitors;
  // Elsewhere (Wayland's outputs), SDL's displays.
  for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) == 0) monitors.push_back(bounds);
  }
  return monitors;
}

// The monitor the mouse is on: the one the user is looking at; else the first.
SDL_Rect MonitorUnderMouse(const std::vector<SDL_Rect>& monitors) {
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  const SDL_Point mouse{x, y};
  for (const SDL_Rect& monitor : monitors) {
    if (SDL_PointInRect(&mouse, &monitor)) return monitor;
  }
  return monitors.front();
}

// SDL's display at the monitor's centre, for its modes; else the first.
int SdlDisplayAt(const SDL_Rect& monitor) {
  const SDL_Point centre{monitor.x + monitor.w / 2, monitor.y + monitor.h / 2};
  return std::max(0, SDL_GetPointDisplayIndex(&centre));
}

// Whether the machine has a GPU device for a GL driver to open: a DRM render
// node, or the device of NVIDIA's own driver. Without one the probe below
// would only load a software rasterizer (Mesa's llvmpipe maps some 50 MB and
// starts a thread per core) that stays loaded for the whole run.
bool HasGpuDevice() {
  if (access("/dev/nvidia0", F_OK) == 0) return true;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

// The height that a window's decorations add above and below the picture
// (its title bar), as an X window manager tells it a moment after the
// window shows; 0 until then. Side borders may hang off a screen exactly as
// wide as the picture: they hide nothing of it.
int ToldDecorationHeight(SDL_Window* window) {
  int top = 0, bottom = 0;
  if (window == nullptr || SDL_GetWindowBordersSize(window, &top, nullptr, &bottom, nullptr) != 0) return 0;
  return top + bottom;
}

// SDL learns neither the decorations nor the panels of a Wayland output,
// whose usable part is the whole: there, room for a title bar and a panel.
int DecorationHeight(SDL_Window* window) {
  constexpr int kWaylandAllowance = 96;
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "wayland") return kWaylandAllowance;
  return ToldDecorationHeight(window);
}

// The usable part of a monitor: the part on it of the usable bounds (the
// work area) of SDL's display there, else the whole monitor.
SDL_Rect UsableOf(const SDL_Rect& monitor) {
  SDL_Rect usable{}, part{};
  if (SDL_GetDisplayUsableBounds(SdlDisplayAt(monitor), &usable) == 0 && SDL_IntersectRect(&usable, &monitor, &part)) {
    return part;
  }
  return monitor;
}

// A window's size at the largest whole scale at which it fits, with its
// decorations, in the usable area.
SDL_Point WindowedSize(const SDL_Rect& usable, int decorationHeight) {
  const int scale = WholeScale(usable.w, usable.h - decorationHeight);
  return {kScreenWidth * scale, kScreenHeight * scale};
}

// Whether SDL's first renderer draws on a GPU, tried on a hidden window: the
// window that shows the picture is then made once, with the visual of the
// renderer it gets. A GL renderer on a software rasterizer (no GPU driver, a
// virtual display) spends about a frame's worth of CPU on every present;
// the picture scaled straight into the window's surface a small part of that.
bool RendersOnGpu() {
  constexpr unsigned kGlRendererName = 0x1F01;
  if (!HasGpuDevice()) return false;
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
  if (probe == nullptr) return false;
  bool gpu = false;
  if (SDL_Renderer* renderer = SDL_CreateRenderer(probe, -1, 0); renderer != nullptr) {
    SDL_RendererInfo info{};
    gpu = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    if (gpu && std::strncmp(info.name, "opengl", 6) == 0) {
      using GetString = const unsigned char* (*)(unsigned);
      const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
      const char* name = getString != nullptr ? reinterpret_cast<const char*>(getString(kGlRendererName)) : nullptr;
      gpu = name != nullptr;
      for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
        if (gpu && std::strstr(name, software) != nullptr) gpu = false;
      }
    }
    SDL_DestroyRenderer(renderer);
  }
  SDL_DestroyWindow(probe);
  return gpu;
}

// What the window shows before the first drawing request.
const Screen& BlankScreen() {
  static const Screen blank;
  return blank;
}

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::Open(const WindowOptions& options, std::string& error, int& status) {
  status = kNoDisplayStatus;
  if (Unset("DISPLAY") && Unset("WAYLAND_DISPLAY") && Unset("SDL_VIDEODRIVER")) {
    error = "no display to open (neither DISPLAY nor WAYLAND_DISPLAY is set); try --headless to run without one";
    return nullptr;
  }
  std::unique_ptr<SdlPlatform> platform(new SdlPlatform(options));
  if (!platform->OpenWindow(error, status)) {
    if (status == kNoDisplayStatus) error = "cannot open " + error + "; try --headless to run without one";
    return nullptr;
  }
  return platform;
}

// SDL's own signal handlers would turn SIGINT and SIGTERM into a window close.
SdlPlatform::SdlPlatform(const WindowOptions& options) : options_(options), screen_(&BlankScreen()) {
  CatchStopSignals();
  InstallX11Handlers([this] {
    // Counted as the sequencer counts an ending while the fault screen waits.
    const RunEnded ending{showingFault_ ? EndReason::Fault : EndReason::DisplayLost, kNoDisplayStatus};
    return displayLost_ ? displayLost_(ending) : ending.status;
  });
}

SdlPlatform::~SdlPlatform() { RestoreStartMode(); }

bool SdlPlatform::OpenWindow(std::string& error, int& status) {
  // Another client's window is an X window.
  const std::string drivers = options_.existing && Unset("SDL_VIDEODRIVER") ? "x11" : VideoDrivers();
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  HeldBackErrors held;
  const bool initialized = SDL_Init(SDL_INIT_VIDEO) == 0;
  const std::string libraries = held.Release();
  if (!initialized) {
    error = DisplaysOf(drivers) + " (" + (libraries.empty() ? std::string(SDL_GetError()) : OneLine(libraries)) + ")";
    return false;
  }
  std::fputs(libraries.c_str(), stderr);
  started_ = true;
  const std::string driver = SDL_GetCurrentVideoDriver();
  const auto fail = [&](const char* reason) {
    error = DisplayOf(driver) + " (" + reason + ")";
    return false;
  };
  if (ShowsNothing(driver)) return fail("that driver shows nothing");
  if (options_.existing && driver != "x11") return fail("only an X display has windows of other clients to draw into");

  monitors_ = Monitors();
  if (monitors_.empty()) return fail("it has no monitor");
  const std::size_t count = monitors_.size();
  if (options_.monitor && static_cast<std::size_t>(*options_.monitor) > count) {
    status = kUsageStatus;
    error = "option --display " + std::to_string(*options_.monitor) + ": " + DisplayOf(driver) + " has " +
            std::to_string(count) + (count == 1 ? " monitor" : " monitors");
    return false;
  }
  const SDL_Rect monitor = options_.monitor ? monitors_[*options_.monitor - 1] : MonitorUnderMouse(monitors_);
  int display = SdlDisplayAt(monitor);
  if (options_.existing) {
    if (!TakeExistingWindow(error, status)) return false;
    display = std::max(0, SDL_GetWindowDisplayIndex(window_));
  }
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(display, &desktop) != 0) return fail(SDL_GetError());
  if (!options_.existing && !CreateOwnWindow(monitor, error)) return false;
  if (!presenter_) return fail(SDL_GetError());
  // The root window spans every monitor: a picture on each.
  if (options_.existing && !options_.existing->id) presenter_->ShowIn(monitors_);
  shownOn_ = monitor;
  FollowX11Monitors(window_);

  refreshHertz_ = desktop.refresh_rate > 0 ? desktop.refresh_rate : kFallbackRefreshHertz;
  pacer_.emplace(options_.speed, 1'000'000'000 / refreshHertz_, presenter_->WaitsForRefresh(), Now());
  Draw(true);
  return true;
}

bool SdlPlatform::CreateOwnWindow(const SDL_Rect& monitor, std::string& error) {
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_Point size{monitor.w, monitor.h};
  SDL_Rect area = monitor;  // what the window is centred in
  if (options_.fullScreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  } else {
    flags |= SDL_WINDOW_RESIZABLE;
    area = UsableOf(monitor);
    size = WindowedSize(area, DecorationHeight(nullptr));
    givenSize_ = size;
    windowSized_ = true;
    fitUntil_ = Now() + kDecorationsWait;
  }
  // SDL gives a Wayland window no surface of its own (only a GL texture in
  // its place): without a GPU the program hands the compositor buffers of
  // its own.
  const bool wayland = std::string_view(SDL_GetCurrentVideoDriver()) == "wayland";
  const bool gpu = !AddressSpaceLimited() && RendersOnGpu();
  if (!gpu && !wayland) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Named by the program alone until the run hands its title in.
  shownTitle_ = "vgademo";
  // Placed on the monitor itself, not on SDL's display there: where SDL
  // knows no display of the monitor's (a head of screens joined by
  // Xinerama) the full screen still covers the monitor.
  window_ = SDL_CreateWindow(shownTitle_.c_str(), area.x + (area.w - size.x) / 2, area.y + (area.h - size.y) / 2,
                             size.x, size.y, flags);
  if (window_ == nullptr) {
    error = DisplayOf(SDL_GetCurrentVideoDriver()) + " (" + SDL_GetError() + ")";
    return false;
  }
  WatchX11Window(X11WindowOf(window_));
  FollowX11Visibility(window_);
  // Without a GPU: under Wayland the program's own buffers; on X the
  // window's surface, or where it has not the picture's layout, SDL's
  // software renderer converting into the one there is.
  if (gpu) presenter_ = RendererPresenter(window_, SDL_RENDERER_PRESENTVSYNC, options_.scale);
  if (!presenter_ && wayland) presenter_ = WaylandPresenter(window_, options_.scale);
  if (!presenter_ && !wayland) presenter_ = SurfacePresenter(window_, options_.scale);
  if (!presenter_ && !wayland) presenter_ = RendererPresenter(window_, SDL_RENDERER_SOFTWARE, options_.scale);
  if (options_.fullScreen) SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  return true;
}

// The window is its owner's: the program neither names it, nor hides the
// pointer in it, nor reads its keys.
bool SdlPlatform::TakeExistingWindow(std::string& error, int& status) {
  const auto id = FindX11Window(options_.existing->id, error);
  if (!id) {
    status = kUsageStatus;
    return false;
  }
  // From here its disappearance, even while SDL takes it, ends the run as
  // the loss of the program's own window does.
  WatchX11Window(*id);
  // It has the visual its owner chose, which a GL context may not take;
  // SDL's software renderer draws into any.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_ = SDL_CreateWindowFrom(reinterpret_cast<const void*>(*id));
  if (window_ == nullptr) {
    error = DisplayOf("x11") + " (" + SDL_GetError() + ")";
    return false;
  }
  FollowForeignX11Window(window_);
  // Its surface, where SDL gives one in the picture's layout; SDL's
  // software renderer converts into any other.
  presenter_ = SurfacePresenter(window_, options_.scale);
  if (!presenter_) presenter_ = RendererPresenter(window_, SDL_RENDERER_SOFTWARE, options_.scale);
  return true;
}

void SdlPlatform::AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) {
  screen_ = &screen;
  damage_.Add(screen.damage);
  if (pacer_->Charge(request, pixels)) pacer_->Check(*this);
}

void SdlPlatform::FillTypeAhead(TypeAhead& typeAhead) { keys_.FillTypeAhead(typeAhead); }

void SdlPlatform::AfterPoll(std::uint64_t) {
  if (pacer_->ChargePoll()) pacer_->Check(*this);
}

void SdlPlatform::HoldUntil(std::int64_t deadline) {
  SleepUntil(deadline);
  pacer_->Check(*this);
}

void SdlPlatform::PaceAt(std::optional<double> speed) {
  pacer_.emplace(speed, 1'000'000'000 / refreshHertz_, presenter_->WaitsForRefresh(), Now());
}

std::int32_t SdlPlatform::TimeOfDayHundredths() { return TickHundredths(clock_.MicrosSinceMidnight()); }

Nanos SdlPlatform::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SdlPlatform::SleepUntil(Nanos deadline) {
  for (;;) {
    PumpEvents();
    const Nanos now = Now();
    if (now >= deadline || keys_.EscapeWaiting()) return;
    // Woken early by any event, which the next turn takes in.
    SDL_WaitEventTimeout(nullptr, static_cast<int>((deadline - now + 999'999) / 1'000'000));
  }
}

void SdlPlatform::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
  EndRunOnStopSignal();
  if (X11WindowLost()) EndForLostWindow();
  FitToDecorations();
  ShowTitle();
  if (const Nanos now = Now(); now - monitorChecked_ >= kMonitorCheckInterval) {
    monitorChecked_ = now;
    const bool asleep = X11MonitorAsleep(window_);
    if (asleep != monitorAsleep_) redraw_ = true;
    monitorAsleep_ = asleep;
  }
  if (X11WindowUncovered()) redraw_ = true;
  if (monitorsChanged_) FollowMonitors();
  if (Unseen()) WaitUntilSeen();
}

bool SdlPlatform::Unseen() const {
  // SDL follows the state of its own windows only.
  const bool ownHidden = !options_.existing && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
  return ownHidden || X11WindowHidden() || monitorAsleep_;
}

// The run pauses where it stands: nothing is drawn that nobody sees, and
// the effects, their classic time and --cycle's take up where they stopped,
// the same run as if it had been seen throughout. The wait ends with an
// event, a stop signal or, to ask the monitor's state again, a second.
void SdlPlatform::WaitUntilSeen() {
  while (Unseen() && !keys_.EscapeWaiting()) {
    if (!WaitForX11Event(window_, kMonitorCheckInterval / 1'000'000, StopSignalFd())) {
      SDL_WaitEventTimeout(nullptr, kMonitorCheckInterval / 1'000'000);
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
    EndRunOnStopSignal();
    if (X11WindowLost()) EndForLostWindow();
    if (const Nanos now = Now(); monitorAsleep_ && now - monitorChecked_ >= kMonitorCheckInterval) {
      monitorChecked_ = now;
      monitorAsleep_ = X11MonitorAsleep(window_);
    }
  }
  X11WindowUncovered();
  redraw_ = true;  // seen again: the whole picture at once
}

void SdlPlatform::ShowTitle() {
  if (options_.existing || !title_) return;
  if (const std::string_view title = title_(); title != shownTitle_) {
    shownTitle_ = title;
    SDL_SetWindowTitle(window_, shownTitle_.c_str());
  }
}

bool SdlPlatform::ActOnHostKey(const SDL_KeyboardEvent& key) {
  const HostKey host = HostKeyOf(key.keysym);
  if (host == HostKey::None) return false;
  if (key.repeat) return true;
  if (host == HostKey::ToggleFullScreen) ToggleFullScreen();
  if (host == HostKey::Screenshot && printScreen_) printScreen_();
  return true;
}

void SdlPlatform::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  if (full) {
    SDL_SetWindowResizable(window_, SDL_TRUE);
    // A window that started full screen takes the size --window gives.
    if (!windowSized_) {
      FitWindow();
      windowSized_ = true;
      fitUntil_ = Now() + kDecorationsWait;
    }
  }
  redraw_ = true;
}

void SdlPlatform::FitWindow() {
  const SDL_Rect area = UsableOf(shownOn_);
  const SDL_Point size = WindowedSize(area, DecorationHeight(window_));
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  givenSize_ = size;
  if (width == size.x && height == size.y) return;
  SDL_SetWindowSize(window_, size.x, size.y);
  SDL_SetWindowPosition(window_, area.x + (area.w - size.x) / 2, area.y + (area.h - size.y) / 2);
}

// A window manager tells a new window's decorations a moment after it
// shows: a window they push past the usable area is made smaller, once,
// unless it has been given another size meanwhile (a tiling compositor's, or
// the user's).
void SdlPlatform::FitToDecorations() {
  if (fitUntil_ == 0 || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) return;
  const int told = ToldDecorationHeight(window_);
  if (told == 0 && Now() < fitUntil_) return;
  fitUntil_ = 0;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (told != 0 && width == givenSize_.x && height == givenSize_.y) FitWindow();
}

void SdlPlatform::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      EndIfWaylandLost(window_);
      throw RunEnded{EndReason::WindowClosed, kSuccessStatus};
    case SDL_KEYDOWN:
      // Keys typed into another client's window are not the program's,
      // whatever SDL hears of them.
      if (options_.existing) break;
      SdlKeyDown(keys_.translator(), event.key.keysym);  // which enters nothing for a host key
      ActOnHostKey(event.key);
      break;
    case SDL_TEXTINPUT: keys_.translator().Text(event.text.text); break;
    case SDL_WINDOWEVENT: redraw_ = true; break;  // shown, exposed, resized: the picture again
    case SDL_SYSWMEVENT:
      NoteSystemEvent(event);
      if (X11MonitorsChanged(event)) monitorsChanged_ = true;
      break;
    default: break;
  }
}

void SdlPlatform::FollowMonitors() {
  monitorsChanged_ = false;
  const std::vector<SDL_Rect> monitors = Monitors();
  if (monitors.empty()) return;
  monitors_ = monitors;
  redraw_ = true;
  if (options_.existing) {
    if (!options_.existing->id) presenter_->ShowIn(monitors_);
    return;
  }
  // A full screen whose monitor went (or changed its mode) moves onto the
  // monitor that holds its middle, or else the first: SDL leaves it where
  // no window manager moves it, showing nothing or part of the picture.
  const auto same = [&](const SDL_Rect& monitor) { return SDL_RectEquals(&monitor, &shownOn_); };
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0 || std::any_of(monitors_.begin(), monitors_.end(), same)) {
    return;
  }
  const SDL_Point middle{shownOn_.x + shownOn_.w / 2, shownOn_.y + shownOn_.h / 2};
  const auto holding = std::find_if(monitors_.begin(), monitors_.end(),
                                    [&](const SDL_Rect& monitor) { return SDL_PointInRect(&middle, &monitor); });
  shownOn_ = holding != monitors_.end() ? *holding : monitors_.front();
  MoveX11Window(window_, shownOn_);
}

void SdlPlatform::Present() {
  if ((damage_.empty() && !redraw_) || keys_.EscapeWaiting()) return;
  Draw(redraw_);
  damage_.Clear();
  redraw_ = false;
}

void SdlPlatform::Draw(bool windowChanged) {
  if (faultScreen_.empty()) {
    presenter_->Show(*screen_, damage_, windowChanged);
  } else {
    presenter_->Show(faultScreen_.data(), windowChanged);
  }
}

void SdlPlatform::ShowFault(const Screen& screen, std::string_view message) {
  WriteFaultPrompt(message);
  showingFault_ = true;
  if (!presenter_) return;
  screen_ = &screen;
  try {
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    ConvertScreen(screen, picture.data(), kScreenWidth);
    DrawFaultText(message, picture.data(), kScreenWidth);
    faultScreen_ = std::move(picture);
  } catch (...) {
    // Without memory for the picture the prompt is on standard error alone.
  }
  Draw(true);
  // Keys typed before the fault do not answer the prompt.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  for (;;) {
    EndRunOnStopSignal();
    if (X11WindowLost()) EndForLostWindow();
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, kFaultWaitMillis)) continue;
    if (event.type == SDL_QUIT) {
      EndIfWaylandLost(window_);
      return;
    }
    if (event.type == SDL_KEYDOWN && !options_.existing && !ActOnHostKey(event.key) && !event.key.repeat &&
        !IsModifierKey(SdlKeyPress(event.key.keysym).usage)) {
      return;
    }
    if (event.type == SDL_WINDOWEVENT) Draw(true);
    if (event.type == SDL_SYSWMEVENT) NoteSystemEvent(event);
  }
}

void SdlPlatform::RestoreStartMode() {
  presenter_.reset();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (started_) SDL_Quit();
  started_ = false;
  RestoreX11Handlers();
  ReleaseStopSignals();
}

}  // namespace vgademo
