#pragma once
// When the window or the page shows a frame and how long the program waits:
// the drawing runs as fast as it can, and each request is charged the time it
// would have taken on a PC of the early 1990s. The drawing is held back only
// where it gets ahead of that time, one frame at a time; nothing here knows
// SDL or the browser.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "services/classic_time.h"

namespace vgademo {

using Nanos = std::int64_t;

// The pacer's view of the window or page: a clock, a sleep that keeps taking events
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
