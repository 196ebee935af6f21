#pragma once
// --cycle SECONDS: when that much classic time passes with no key typed, a
// space enters the type-ahead just before the next poll, exactly as a typed
// one would, so the run is the one the key-driven program makes. Classic
// time, not the wall clock's, so a headless run with --cycle is the same
// run every time.
#include <cstdint>

#include "services/classic_time.h"
#include "services/forwarding_platform.h"

namespace vgademo {

class CyclingPlatform final : public ForwardingPlatform {
 public:
  // The longest cycle: a day. Anything longer is a mistake, not a wish.
  static constexpr double kLongestSeconds = 24 * 60 * 60;

  CyclingPlatform(Platform& inner, double seconds)
      : ForwardingPlatform(inner), interval_(static_cast<std::uint64_t>(seconds * kQuarterMicrosPerSecond)) {}

  void AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) override {
    idle_ += ClassicQuarters(request, pixels);
    ForwardingPlatform::AfterRequest(screen, request, pixels);
  }
  // A key typed since the last poll starts the wait afresh; else, once the
  // wait is over, the space.
  void FillTypeAhead(TypeAhead& typeAhead) override {
    const std::size_t before = typeAhead.size();
    ForwardingPlatform::FillTypeAhead(typeAhead);
    if (typeAhead.size() != before) {
      idle_ = 0;
    } else if (idle_ >= interval_) {
      typeAhead.Push(KeyEntry{' ', 0});
      idle_ = 0;
    }
  }
  void AfterPoll(std::uint64_t pollNumber) override {
    idle_ += kClassicPollQuarters;
    ForwardingPlatform::AfterPoll(pollNumber);
  }

 private:
  std::uint64_t interval_;
  std::uint64_t idle_ = 0;
};

}  // namespace vgademo
