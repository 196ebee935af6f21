#pragma once
// --start N: the run reaches effect N as if N - 1 keys had been typed at the
// first polls, a space just before each of polls 1 to N - 1. It is the run
// the key-driven program makes, so every report and picture of it holds.
#include <cstdint>

#include "services/forwarding_platform.h"

namespace vgademo {

class StartingPlatform final : public ForwardingPlatform {
 public:
  StartingPlatform(Platform& inner, int effect)
      : ForwardingPlatform(inner), leadInPolls_(static_cast<std::uint64_t>(effect - 1)) {}

  // Before the platform's own keys of the same poll.
  void FillTypeAhead(TypeAhead& typeAhead) override {
    if (pollsMade_ < leadInPolls_) typeAhead.Push(KeyEntry{' ', 0});
    ForwardingPlatform::FillTypeAhead(typeAhead);
  }
  void AfterPoll(std::uint64_t pollNumber) override {
    pollsMade_ = pollNumber;
    ForwardingPlatform::AfterPoll(pollNumber);
  }

 private:
  std::uint64_t leadInPolls_;
  std::uint64_t pollsMade_ = 0;
};

}  // namespace vgademo
