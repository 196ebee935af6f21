// What showing the screen costs. The palette conversion of the whole screen
// to ARGB, by each conversion this processor runs, against memcpy of the 1.2
// MB result and against SDL_BlitSurface and pixman doing the same; one
// presentation (the screen scaled into the window and shown: the program's
// CPU time, its own threads and SDL's); and the program at classic speed
// over a minute of effects: its share of one CPU, its wake-ups per frame and
// its peak memory.
//
// The window benchmarks run on a private Xvfb (Debian xvfb, xdotool), the
// display the window tests use.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "display.h"
#include "support/process_usage.h"
#include "platform/common/picture.h"
#include "platform/sdl/presenter.h"
#include "support/xvfb_session.h"

namespace vgademo::bench {
namespace {

constexpr std::size_t kPixels = static_cast<std::size_t>(kScreenWidth) * kScreenHeight;

// A screen with every attribute in use, as a busy effect leaves it.
const Screen& BusyScreen() {
  static const Screen* screen = [] {
    auto* busy = new Screen;
    for (std::size_t i = 0; i < busy->pixels.size(); ++i)
      busy->pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
    return busy;
  }();
  return *screen;
}

const char* NameOf(Conversion conversion) {
  switch (conversion) {
    case Conversion::Portable:
      return "portable";
    case Conversion::Ssse3:
      return "ssse3";
    case Conversion::Avx2:
      return "avx2";
  }
  return "?";
}

void Converting(benchmark::State& state, const std::function<void(std::uint32_t*)>& convert) {
  std::vector<std::uint32_t> argb(kPixels);
  for (auto _ : state) {
    convert(argb.data());
    benchmark::DoNotOptimize(argb.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPixels));
}

void BM_ConversionOurs(benchmark::State& state) {
  Converting(state, [](std::uint32_t* argb) { ConvertScreen(BusyScreen(), argb, kScreenWidth); });
}

void BM_ConversionMemcpy(benchmark::State& state) {
  std::vector<std::uint32_t> result(kPixels);
  ConvertScreen(BusyScreen(), result.data(), kScreenWidth);
  Converting(state, [&](std::uint32_t* argb) { std::memcpy(argb, result.data(), kPixels * sizeof *argb); });
}

void BM_ConversionSdlBlit(benchmark::State& state) {
  Screen copy = BusyScreen();
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(copy.pixels.data(), kScreenWidth, kScreenHeight, 8,
                                                           kScreenWidth, SDL_PIXELFORMAT_INDEX8);
  SDL_Palette* palette = SDL_AllocPalette(kAttributeCount);
  SDL_Color colours[kAttributeCount];
  const auto argb = ArgbColours(copy.palette);
  for (int a = 0; a < kAttributeCount; ++a) {
    const std::uint32_t c = argb[static_cast<std::size_t>(a)];
    colours[a] = {static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8), static_cast<Uint8>(c), 255};
  }
  SDL_SetPaletteColors(palette, colours, 0, kAttributeCount);
  SDL_SetSurfacePalette(source, palette);
  SDL_FreePalette(palette);
  SDL_Surface* target = nullptr;
  Converting(state, [&](std::uint32_t* out) {
    if (target == nullptr) {
      target = SDL_CreateRGBSurfaceWithFormatFrom(out, kScreenWidth, kScreenHeight, 32, kScreenWidth * 4,
                                                  SDL_PIXELFORMAT_ARGB8888);
    }
    SDL_BlitSurface(source, nullptr, target, nullptr);
  });
  SDL_FreeSurface(target);
  SDL_FreeSurface(source);
}

void BM_ConversionPixman(benchmark::State& state) {
  Screen copy = BusyScreen();
  static pixman_indexed_t indexed{};  // 96 KB: kept off the stack
  const auto argb = ArgbColours(copy.palette);
  for (std::size_t a = 0; a < argb.size(); ++a) indexed.rgba[a] = argb[a];
  pixman_image_t* source = pixman_image_create_bits(PIXMAN_c8, kScreenWidth, kScreenHeight,
                                                    reinterpret_cast<std::uint32_t*>(copy.pixels.data()), kScreenWidth);
  pixman_image_set_indexed(source, &indexed);
  pixman_image_t* target = nullptr;
  Converting(state, [&](std::uint32_t* out) {
    if (target == nullptr)
      target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kScreenWidth, kScreenHeight, out, kScreenWidth * 4);
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, kScreenWidth, kScreenHeight);
  });
  if (target != nullptr) pixman_image_unref(target);
  pixman_image_unref(source);
}

// One presentation as the window makes it: the screen scaled into its place
// and shown, in a window of `width` x `height` on the private X server. Two
// busy screens take turns, so that every frame changes the whole picture.
// `renderer` names an SDL renderer; empty, the window's surface is written
// directly, as where there is no GPU. No vsync: the renderer is made without.
void PresentInWindow(benchmark::State& state, int width, int height, PictureScale scale, const std::string& renderer) {
  std::string error;
  if (BenchDisplay(error).empty()) return state.SkipWithError(error.c_str());
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderer.c_str());
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return state.SkipWithError(SDL_GetError());
  SDL_Window* window = SDL_CreateWindow("vgademo bench", 0, 0, width, height, 0);
  std::unique_ptr<Presenter> presenter;
  if (window != nullptr) {
    presenter = renderer.empty() ? SurfacePresenter(window, scale) : RendererPresenter(window, 0, scale);
  }
  if (!presenter) {
    state.SkipWithError(("no presentation " + (renderer.empty() ? std::string("into the surface") : "on " + renderer)).c_str());
  } else {
    const PictureRect place = FitPicture(width, height, scale);
    state.SetLabel(std::to_string(place.width) + "x" + std::to_string(place.height) + " in " + std::to_string(width) +
                   "x" + std::to_string(height));
    Screen second = BusyScreen();
    std::reverse(second.pixels.begin(), second.pixels.end());
    const Screen* screens[] = {&BusyScreen(), &second};
    Damage all;
    all.AddAll();
    presenter->Show(BusyScreen(), all, true);
    std::size_t frame = 0;
    for (auto _ : state) presenter->Show(*screens[++frame % 2], all, false);
  }
  presenter.reset();
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
}

// The least a frame of that window costs: its pixels written once.
void BM_PresentMemcpyFrame(benchmark::State& state) {
  std::vector<std::uint32_t> from(4 * kPixels, 0xFF000000u), to(4 * kPixels);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size() * sizeof to[0]);
    benchmark::ClobberMemory();
  }
}

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// The program full screen at classic speed for the argument's seconds, a
// key every five seconds to move through the effects. Once its window has
// settled, the share of one CPU it uses, its wake-ups per frame and its peak
// memory, read from /proc while it runs (the rusage of a child of this large
// process would report this one's peak); its whole run's CPU time from its
// rusage.
void BM_CpuShareAtClassicSpeed(benchmark::State& state) {
  using testing::RunningDemo;
  const auto seconds = static_cast<int>(state.range(0));
  std::string error;
  const std::string display = BenchDisplay(error);
  if (display.empty()) return state.SkipWithError(error.c_str());
  const int hertz = RefreshHertz();
  for (auto _ : state) {
    const auto environment = testing::EnvironmentFor(display);
    RunningDemo demo({}, environment);
    const auto window = demo.WaitForWindow();
    if (!window) return state.SkipWithError("the window did not show");
    const auto pid = static_cast<pid_t>(
        std::atoi(testing::RunTool({"xdotool", "getwindowpid", std::to_string(*window)}, environment).out.c_str()));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto start = std::chrono::steady_clock::now();
    const auto before = testing::UsageOf(pid);
    for (int elapsed = 0; elapsed < seconds; elapsed += 5) {
      std::this_thread::sleep_for(std::chrono::seconds(5));
      demo.Press({"space"});
    }
    const auto after = testing::UsageOf(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    demo.Press({"Escape"});
    rusage usage{};
    if (demo.Wait(20, &usage) != 0) return state.SkipWithError("the program did not end with status 0");
    if (!before || !after) return state.SkipWithError("the program's usage could not be read");
    state.counters["cpu_share_percent"] = 100 * (after->cpuSeconds - before->cpuSeconds) / wall;
    state.counters["wakeups_per_frame"] = static_cast<double>(after->wakeups - before->wakeups) / (wall * hertz);
    state.counters["peak_rss_mb"] = after->peakMegabytes;
    state.counters["user_s"] = Seconds(usage.ru_utime);
    state.counters["system_s"] = Seconds(usage.ru_stime);
  }
}

const bool registered = [] {
  benchmark::RegisterBenchmark("Conversion/vgademo", BM_ConversionOurs)->Unit(benchmark::kMicrosecond);
  for (const Conversion conversion : SupportedConversions()) {
    benchmark::RegisterBenchmark((std::string("Conversion/vgademo_") + NameOf(conversion)).c_str(),
                                 [conversion](benchmark::State& state) {
                                   Converting(state, [conversion](std::uint32_t* argb) {
                                     ConvertScreen(BusyScreen(), argb, kScreenWidth, conversion);
                                   });
                                 })
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("Conversion/memcpy", BM_ConversionMemcpy)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Conversion/SDL_BlitSurface", BM_ConversionSdlBlit)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Conversion/pixman_composite", BM_ConversionPixman)->Unit(benchmark::kMicrosecond);

  // Twice the size, the window's own path without a GPU and SDL's two
  // renderers; then a laptop's and a desktop's screen, filled and at whole
  // scales only.
  const struct {
    const char* name;
    int width, height;
    PictureScale scale;
    const char* renderer;
  } presentations[] = {
      {"Present/vgademo_surface_2x", 2 * kScreenWidth, 2 * kScreenHeight, PictureScale::Fill, ""},
      {"Present/vgademo_renderer_software_2x", 2 * kScreenWidth, 2 * kScreenHeight, PictureScale::Fill, "software"},
      {"Present/vgademo_renderer_opengl_2x", 2 * kScreenWidth, 2 * kScreenHeight, PictureScale::Fill, "opengl"},
      {"Present/vgademo_surface_fill_1366x768", 1366, 768, PictureScale::Fill, ""},
      {"Present/vgademo_surface_integer_1366x768", 1366, 768, PictureScale::Integer, ""},
      {"Present/vgademo_surface_fill_1920x1080", 1920, 1080, PictureScale::Fill, ""},
      {"Present/vgademo_surface_integer_1920x1080", 1920, 1080, PictureScale::Integer, ""},
  };
  for (const auto& p : presentations) {
    benchmark::RegisterBenchmark(p.name,
                                 [p](benchmark::State& state) {
                                   PresentInWindow(state, p.width, p.height, p.scale, p.renderer);
                                 })
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("Present/memcpy_frame", BM_PresentMemcpyFrame)->Unit(benchmark::kMicrosecond);

  benchmark::RegisterBenchmark("Window/CpuShareAtClassicSpeed", BM_CpuShareAtClassicSpeed)
      ->Arg(60)
      ->Iterations(1)
      ->Repetitions(1)
      ->Unit(benchmark::kSecond);
  return true;
}();

}  // namespace
}  // namespace vgademo::bench
