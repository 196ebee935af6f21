#include "platform/common/pacer.h"

namespace vgademo {

Pacer::Pacer(std::optional<double> speed, Nanos framePeriod, bool vsync, Nanos start)
    : paced_(speed.has_value()),
      framePeriod_(framePeriod),
      vsync_(vsync),
      virtual_(static_cast<double>(start)),
      nextCheckVirtual_(paced_ ? static_cast<double>(start + framePeriod) : std::numeric_limits<double>::infinity()),
      nextPresent_(start + framePeriod),
      lastPump_(start) {
  if (!paced_) return;
  const double nanosPerMicro = 1000 / *speed;
  for (std::size_t kind = 0; kind < kRequestKinds; ++kind) {
    const RequestCost cost = ClassicCost(static_cast<Request>(kind));
    base_[kind] = cost.baseMicros * nanosPerMicro;
    perPixel_[kind] = cost.perPixelMicros * nanosPerMicro;
  }
  poll_ = kClassicPollMicros * nanosPerMicro;
}

void Pacer::Check(PaceHost& host) {
  Nanos now = host.Now();
  if (now - lastPump_ >= kPumpInterval) {
    host.PumpEvents();
    lastPump_ = now;
  }
  if (paced_) {
    if (virtual_ < static_cast<double>(now - kMaxLag)) virtual_ = static_cast<double>(now - kMaxLag);
    // The drawing has done the work of the next frame: hold it until that
    // frame is due, show it, and so on while a long request spans frames.
    while (virtual_ >= static_cast<double>(nextPresent_)) {
      if (now < nextPresent_) {
        host.SleepUntil(nextPresent_);
        now = host.Now();
        lastPump_ = now;
      }
      now = Present(host, now);
    }
  }
  // Behind its time, or unpaced: show the screen at each refresh regardless.
  if (now >= nextPresent_) Present(host, now);
  if (paced_) nextCheckVirtual_ = static_cast<double>(nextPresent_);
  nextCheckWork_ = work_ + kWorkQuantum;
}

Nanos Pacer::Present(PaceHost& host, Nanos now) {
  host.Present();
  const Nanos after = host.Now();
  if (vsync_ && after - now >= kRefreshMargin) {
    // The present waited for the refresh, which has just passed: aim the next
    // one shortly before the following refresh, so it waits only briefly.
    nextPresent_ = after + framePeriod_ - kRefreshMargin;
  } else {
    nextPresent_ += framePeriod_;
    if (nextPresent_ <= after) nextPresent_ = after + framePeriod_;  // frames missed are not made up
  }
  return after;
}

}  // namespace vgademo
