#pragma once
// When the window shows a frame and how long the program waits: the drawing
// runs as fast as it can, and each request is charged the time it would have
// taken on a PC of the early 1990s. The drawing is held back only where it
// gets ahead of that time, one frame at a time; nothing here knows SDL.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "services/platform.h"

namespace vgademo {

using Nanos = std::int64_t;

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

// The pacer's view of the window: a clock, a sleep that keeps taking events
// in, and the presentation of the screen as it stands.
class PaceHost {
 public:
  virtual ~PaceHost() = default;
  virtual Nanos Now() = 0;
  virtual void SleepUntil(Nanos deadline) = 0;
  virtual void Present() = 0;
  // Takes in the events that have come; about every millisecond while the
  // drawing runs.
  virtual void PumpEvents() = 0;
};

class Pacer {
 public:
  // Drawing that falls further behind its time than this is forgiven, so that
  // after a stall the animation goes on at its pace instead of racing.
  static constexpr Nanos kMaxLag = 50'000'000;
  // A present that returns this much later than it began waited for the
  // refresh; the next one is then aimed just before the following refresh.
  static constexpr Nanos kRefreshMargin = 1'500'000;
  // The clock is read at least every this many work units (a request or poll
  // is one, and every 32 pixels one more: a unit is some 50 ns of the
  // program's own work), so drawing that is unpaced or behind its time still
  // shows each refresh and takes events in.
  static constexpr std::uint64_t kWorkQuantum = 2048;
  // Events are taken in no more often than this while the drawing runs: a
  // key waits at most about a millisecond, and the X connection is not read
  // at every request.
  static constexpr Nanos kPumpInterval = 1'000'000;

  // speed: a multiple of classic speed; nullopt runs unpaced. framePeriod:
  // the display's refresh interval. start: the host clock now.
  Pacer(std::optional<double> speed, Nanos framePeriod, bool vsync, Nanos start);

  // Charge a request or a poll; true when Check is due. Cheap: no clock read.
  bool Charge(Request request, std::uint32_t pixels) {
    virtual_ += base_[static_cast<std::size_t>(request)] + perPixel_[static_cast<std::size_t>(request)] * pixels;
    work_ += 1 + pixels / 32;
    return virtual_ >= nextCheckVirtual_ || work_ >= nextCheckWork_;
  }
  bool ChargePoll() {
    virtual_ += poll_;
    work_ += 1;
    return virtual_ >= nextCheckVirtual_ || work_ >= nextCheckWork_;
  }

  // Presents each frame that is due, sleeping first when the drawing is
  // ahead of its time, and takes events in.
  void Check(PaceHost& host);

 private:
  Nanos Present(PaceHost& host, Nanos now);

  bool paced_;
  Nanos framePeriod_;
  bool vsync_;
  std::array<double, kRequestKinds> base_{};
  std::array<double, kRequestKinds> perPixel_{};
  double poll_ = 0;

  double virtual_;
  double nextCheckVirtual_;
  std::uint64_t work_ = 0;
  std::uint64_t nextCheckWork_ = kWorkQuantum;
  Nanos nextPresent_;
  Nanos lastPump_;
};

}  // namespace vgademo
