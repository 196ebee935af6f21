#include "platform/sdl/sdl_platform.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/posix/stop_signals.h"
#include "platform/sdl/picture.h"
#include "services/numbers.h"

namespace vgademo {
namespace {

constexpr int kFallbackRefreshHertz = 60;
constexpr int kFaultWaitMillis = 100;

bool Unset(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr || *value == '\0';
}

// The display the mouse is on: the one the user is looking at.
int DisplayUnderMouse() {
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  const SDL_Point mouse{x, y};
  for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) == 0 && SDL_PointInRect(&mouse, &bounds)) return display;
  }
  return 0;
}

// Whether SDL's first renderer draws on a GPU, tried on a hidden window: the
// window that shows the picture is then made once, with the visual of the
// renderer it gets. A GL renderer on a software rasterizer (no GPU driver, a
// virtual display) spends about a frame's worth of CPU on every present, and
// SDL's own software renderer writing straight to the window a tenth of that.
bool RendersOnGpu() {
  constexpr unsigned kGlRendererName = 0x1F01;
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

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::Open(const WindowOptions& options, std::string& error) {
  if (Unset("DISPLAY") && Unset("WAYLAND_DISPLAY") && Unset("SDL_VIDEODRIVER")) {
    error = "no display to open (neither DISPLAY nor WAYLAND_DISPLAY is set); try --headless to run without one";
    return nullptr;
  }
  std::unique_ptr<SdlPlatform> platform(new SdlPlatform(options));
  if (!platform->OpenWindow(error)) {
    const char* display = std::getenv(Unset("DISPLAY") ? "WAYLAND_DISPLAY" : "DISPLAY");
    std::string message = "cannot open the display";
    if (display != nullptr && *display != '\0') {
      message += ' ';
      message += display;
    }
    message += " (" + error + "); try --headless to run without one";
    error = std::move(message);
    return nullptr;
  }
  return platform;
}

// SDL's own signal handlers would turn SIGINT and SIGTERM into a window close.
SdlPlatform::SdlPlatform(const WindowOptions& options) : options_(options) { CatchStopSignals(); }

SdlPlatform::~SdlPlatform() { RestoreStartMode(); }

bool SdlPlatform::OpenWindow(std::string& error) {
  // Only the displays the environment names: a dead one then fails at once
  // instead of falling back to a driver that shows nothing, and no probe of
  // an absent Wayland prints its own complaint.
  if (Unset("SDL_VIDEODRIVER")) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, Unset("WAYLAND_DISPLAY") ? "x11" : Unset("DISPLAY") ? "wayland" : "x11,wayland");
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return false;
  }
  started_ = true;

  const int display = DisplayUnderMouse();
  SDL_DisplayMode desktop{};
  if (SDL_GetDesktopDisplayMode(display, &desktop) != 0) {
    error = SDL_GetError();
    return false;
  }
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  int width = desktop.w, height = desktop.h;
  if (options_.fullScreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  } else {
    flags |= SDL_WINDOW_RESIZABLE;
    SDL_Rect usable{0, 0, desktop.w, desktop.h};
    SDL_GetDisplayUsableBounds(display, &usable);
    const int scale = WholeScale(usable.w, usable.h);
    width = kScreenWidth * scale;
    height = kScreenHeight * scale;
  }
  const bool gpu = RendersOnGpu();
  if (!gpu) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_ = SDL_CreateWindow("vgademo", SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                             width, height, flags);
  if (window_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  if (gpu) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  if (texture_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  const std::vector<std::uint32_t> black(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0xFF000000u);
  SDL_UpdateTexture(texture_, nullptr, black.data(), kScreenWidth * 4);
  if (options_.fullScreen) SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();

  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  refreshHertz_ = desktop.refresh_rate > 0 ? desktop.refresh_rate : kFallbackRefreshHertz;
  // Only a GPU's present waits for the refresh; the software renderer's returns at once.
  const bool vsync = (info.flags & SDL_RENDERER_ACCELERATED) != 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  pacer_.emplace(options_.speed, 1'000'000'000 / refreshHertz_, vsync, Now());
  Draw();
  return true;
}

void SdlPlatform::AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) {
  screen_ = &screen;
  if (pixels != 0 || request == Request::PaletteChange) screenChanged_ = true;
  if (pacer_->Charge(request, pixels)) pacer_->Check(*this);
}

void SdlPlatform::FillTypeAhead(TypeAhead& typeAhead) {
  // Keys wait here only while no poll runs, so the full buffer drops them
  // just as it would have when they came.
  while (const auto key = pending_.Pop()) {
    if (typeAhead.Push(*key) && key->character == kEscapeCode) escapeQueued_ = true;
  }
  translator_.ForgetEscape();
}

void SdlPlatform::AfterPoll(std::uint64_t) {
  if (pacer_->ChargePoll()) pacer_->Check(*this);
}

std::int32_t SdlPlatform::TimeOfDayHundredths() { return TickHundredths(clock_.MicrosSinceMidnight()); }

Nanos SdlPlatform::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SdlPlatform::SleepUntil(Nanos deadline) {
  for (;;) {
    PumpEvents();
    const Nanos now = Now();
    if (now >= deadline || EscapeWaiting()) return;
    // Woken early by any event, which the next turn takes in.
    SDL_WaitEventTimeout(nullptr, static_cast<int>((deadline - now + 999'999) / 1'000'000));
  }
}

void SdlPlatform::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) Handle(event);
  EndRunOnStopSignal();
}

void SdlPlatform::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: throw RunEnded{EndReason::WindowClosed, 0};
    case SDL_KEYDOWN: translator_.KeyDown(event.key.keysym); break;
    case SDL_TEXTINPUT: translator_.Text(event.text.text); break;
    case SDL_WINDOWEVENT: redraw_ = true; break;  // shown, exposed, resized: the picture again
    default: break;
  }
}

void SdlPlatform::Present() {
  if ((!screenChanged_ && !redraw_) || EscapeWaiting()) return;
  if (screenChanged_ && screen_ != nullptr) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      ConvertScreen(*screen_, static_cast<std::uint32_t*>(pixels), static_cast<std::size_t>(pitch) / 4);
      SDL_UnlockTexture(texture_);
    }
  }
  screenChanged_ = redraw_ = false;
  Draw();
}

void SdlPlatform::Draw() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PictureRect place = FitPicture(width, height);
  const SDL_Rect target{place.x, place.y, place.width, place.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

void SdlPlatform::ShowFault(const Screen& screen, std::string_view message) {
  std::fprintf(stderr, "%.*s\n%.*s\n", static_cast<int>(message.size()), message.data(),
               static_cast<int>(kReturnPrompt.size()), kReturnPrompt.data());
  if (renderer_ == nullptr) return;
  try {
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    ConvertScreen(screen, picture.data(), kScreenWidth);
    DrawTextRows(GridLines({message, kReturnPrompt}), picture.data(), kScreenWidth);
    SDL_UpdateTexture(texture_, nullptr, picture.data(), kScreenWidth * 4);
  } catch (...) {
    // Without memory for the picture the prompt is on standard error alone.
  }
  Draw();
  // Keys typed before the fault do not answer the prompt.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  for (;;) {
    EndRunOnStopSignal();
    SDL_Event event;
    if (!SDL_WaitEventTimeout(&event, kFaultWaitMillis)) continue;
    if (event.type == SDL_QUIT) return;
    if (event.type == SDL_KEYDOWN && !event.key.repeat && !IsModifierKey(event.key.keysym.scancode)) return;
    if (event.type == SDL_WINDOWEVENT) Draw();
  }
}

void SdlPlatform::RestoreStartMode() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (started_) SDL_Quit();
  started_ = false;
  ReleaseStopSignals();
}

}  // namespace vgademo
