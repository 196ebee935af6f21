#pragma once
// Platforms that tests, fuzz targets and benchmarks put in or before a real one.
#include "services/classic_time.h"
#include "services/forwarding_platform.h"
#include "services/platform.h"

namespace vgademo::testing {

// Does nothing and never ends the run: the services alone, with the clock at
// midnight.
class QuietPlatform : public Platform {
 public:
  void AfterRequest(const Screen&, Request, std::uint32_t) override {}
  void FillTypeAhead(TypeAhead&) override {}
  void AfterPoll(std::uint64_t) override {}
  std::int32_t TimeOfDayHundredths() override { return 0; }
  void ShowFault(const Screen&, std::string_view) override {}
  void RestoreStartMode() override {}
};

// Passes every call on, adding up the run's classic time apart from the
// recording, by the same costs.
class ClassicClock final : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  double micros = 0;
  void AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) override {
    micros += ClassicCost(request).baseMicros + ClassicCost(request).perPixelMicros * pixels;
    ForwardingPlatform::AfterRequest(screen, request, pixels);
  }
  void AfterPoll(std::uint64_t pollNumber) override {
    micros += kClassicPollMicros;
    ForwardingPlatform::AfterPoll(pollNumber);
  }
};

// Passes every call on, and every `frameMicros` of classic time (after every
// request when 0) shows Frame the screen and its damage since the last frame,
// as a window at classic speed presents it.
class ClassicFrames : public ForwardingPlatform {
 public:
  ClassicFrames(Platform& inner, double frameMicros) : ForwardingPlatform(inner), frameMicros_(frameMicros) {}
  void AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) override {
    damage_.Add(screen.damage);
    micros_ += ClassicCost(request).baseMicros + ClassicCost(request).perPixelMicros * pixels;
    if (micros_ >= frameMicros_) FrameNow(screen);
    ForwardingPlatform::AfterRequest(screen, request, pixels);
  }
  void AfterPoll(std::uint64_t pollNumber) override {
    micros_ += kClassicPollMicros;
    ForwardingPlatform::AfterPoll(pollNumber);
  }
  // A frame at once, as at the end of a run.
  void FrameNow(const Screen& screen) {
    micros_ = 0;
    Frame(screen, damage_);
    damage_.Clear();
  }

 protected:
  virtual void Frame(const Screen& screen, const Damage& damage) = 0;

 private:
  double frameMicros_;
  double micros_ = 0;
  Damage damage_;
};

}  // namespace vgademo::testing
