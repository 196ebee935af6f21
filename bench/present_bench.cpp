// What showing the screen costs: the palette conversion alone, the
// conversion with its upload into the streaming texture (one presentation's
// work), and a whole frame; and the CPU share of the program at classic
// speed over a minute of effects in Xvfb.
//
//   vgademo_bench --benchmark_filter=Present      the per-frame costs
//   vgademo_bench --benchmark_filter=CpuShare     one minute, needs xvfb and xdotool
//
// The SDL benchmarks need a display (run them under xvfb-run); without one
// they use SDL's offscreen driver.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/sdl/picture.h"
#include "window/xvfb_session.h"

namespace vgademo {
namespace {

// A screen with every attribute in use, as a busy effect leaves it.
Screen BusyScreen() {
  Screen screen;
  for (std::size_t i = 0; i < screen.pixels.size(); ++i) screen.pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
  return screen;
}

void BM_PresentConversion(benchmark::State& state) {
  const Screen screen = BusyScreen();
  std::vector<std::uint32_t> argb(screen.pixels.size());
  for (auto _ : state) {
    ConvertScreen(screen, argb.data(), kScreenWidth);
    benchmark::DoNotOptimize(argb.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(screen.pixels.size()));
}
BENCHMARK(BM_PresentConversion);

// A window of twice the picture's size on the renderer named by the argument
// (0 software, 1 opengl); `frame` adds the copy to the window and the present.
void PresentOnRenderer(benchmark::State& state, bool frame) {
  const char* renderers[] = {"software", "opengl"};
  const char* name = renderers[state.range(0)];
  if (std::getenv("DISPLAY") == nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, name);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* window = SDL_CreateWindow("vgademo bench", 0, 0, 2 * kScreenWidth, 2 * kScreenHeight, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight)
               : nullptr;
  SDL_RendererInfo info{};
  if (texture == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) != name) {
    state.SkipWithError((std::string("no ") + name + " renderer").c_str());
  } else {
    state.SetLabel(std::string(info.name) + " on " + SDL_GetCurrentVideoDriver());
    const Screen screen = BusyScreen();
    const SDL_Rect target{0, 0, 2 * kScreenWidth, 2 * kScreenHeight};
    for (auto _ : state) {
      void* pixels = nullptr;
      int pitch = 0;
      SDL_LockTexture(texture, nullptr, &pixels, &pitch);
      ConvertScreen(screen, static_cast<std::uint32_t*>(pixels), static_cast<std::size_t>(pitch) / 4);
      SDL_UnlockTexture(texture);
      if (frame) {
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &target);
        SDL_RenderPresent(renderer);
      }
    }
  }
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_Quit();
}

void BM_PresentUpload(benchmark::State& state) { PresentOnRenderer(state, false); }
void BM_PresentFrame(benchmark::State& state) { PresentOnRenderer(state, true); }
BENCHMARK(BM_PresentUpload)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The program full screen at classic speed in its own Xvfb for the
// argument's seconds, a key every five seconds to move through the effects;
// the share of one CPU it used, from its rusage.
void BM_CpuShareAtClassicSpeed(benchmark::State& state) {
  using testing::RunningDemo;
  using testing::VirtualDisplay;
  const auto seconds = static_cast<int>(state.range(0));
  for (auto _ : state) {
    VirtualDisplay display;
    if (!display.error().empty()) {
      state.SkipWithError(display.error().c_str());
      return;
    }
    RunningDemo demo({}, testing::EnvironmentFor(display.name()));
    if (!demo.WaitForWindow()) {
      state.SkipWithError("the window did not show");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (int elapsed = 0; elapsed < seconds; elapsed += 5) {
      std::this_thread::sleep_for(std::chrono::seconds(5));
      demo.Press({"space"});
    }
    demo.Press({"Escape"});
    rusage usage{};
    const int status = demo.Wait(20, &usage);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
      state.SkipWithError("the program did not end with status 0");
      return;
    }
    const double user = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
    const double system = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
    state.counters["cpu_share_percent"] = 100 * (user + system) / wall;
    state.counters["user_s"] = user;
    state.counters["system_s"] = system;
  }
}
BENCHMARK(BM_CpuShareAtClassicSpeed)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace vgademo

BENCHMARK_MAIN();
