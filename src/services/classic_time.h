#pragma once
// Classic time: what each request and poll would have taken on a PC of the
// early 1990s. The window paces its drawing by it, and a recording times its
// frames by it, so a recording shows the run as the window shows it at
// classic speed, in the headless run too.
#include <cstddef>
#include <cstdint>

#include "services/platform.h"

namespace vgademo {

// What one request cost at classic speed: a base and a share per pixel
// touched, in microseconds.
struct RequestCost {
  double baseMicros;
  double perPixelMicros;
};

inline constexpr std::size_t kRequestKinds = static_cast<std::size_t>(Request::PauseTurn) + 1;

// Lines, circles and pixels are set one pixel at a time through the planar
// card (about 100,000 pixels a second, so a fan line of 450 pixels takes
// 4.65 ms); fills write eight pixels per byte on all four planes at once (a
// full clear in 77 ms); an empty pause turn is a floating-point count and
// compare, which makes a step of effect 4's wandering point 1.72 ms.
constexpr RequestCost ClassicCost(Request request) {
  switch (request) {
    case Request::SetScreenMode:
    case Request::ClearScreen: return {200, 0.25};
    case Request::Line:
    case Request::Box: return {150, 10};
    case Request::FillBox: return {150, 0.25};
    case Request::Circle: return {300, 10};
    case Request::Pixel: return {100, 10};
    case Request::PaletteChange: return {50, 0};
    case Request::PauseTurn: return {300, 0};
  }
  return {0, 0};
}

// A keyboard poll and the loop bookkeeping around it.
inline constexpr double kClassicPollMicros = 60;

// Classic time counted exactly in whole quarter microseconds (every cost is
// a multiple of one), so that what is timed by it (a recording's frames,
// --cycle's moves) comes out the same on every machine.
inline constexpr std::uint64_t kQuarterMicrosPerSecond = 4'000'000;
constexpr std::uint64_t ClassicQuarters(Request request, std::uint32_t pixels) {
  const RequestCost cost = ClassicCost(request);
  return static_cast<std::uint64_t>(cost.baseMicros * 4) + static_cast<std::uint64_t>(cost.perPixelMicros * 4) * pixels;
}
inline constexpr std::uint64_t kClassicPollQuarters = static_cast<std::uint64_t>(kClassicPollMicros * 4);

}  // namespace vgademo
