#pragma once
// The program's one pseudo-random sequence: a 24-bit linear congruential state
// shared by every effect and never reset.
#include <cstdint>

#include "services/numbers.h"

namespace vgademo {

class Generator {
 public:
  static constexpr std::uint32_t kInitialState = 327680;  // 5 in the top 8 bits

  // Next number in [0, 1): state / 2^24. The value is exactly a single; it is
  // handed out as `ext` so that Floor(Rnd() * n) is computed without rounding.
  ext Rnd();
  // Replaces the upper 16 bits of the state from the value's double pattern;
  // the lowest 8 bits run on untouched.
  void Randomize(double value);

  std::uint32_t state() const { return state_; }
  void set_state(std::uint32_t state) { state_ = state & kMask; }

 private:
  static constexpr std::uint32_t kMask = 0xFFFFFF;
  std::uint32_t state_ = kInitialState;
};

}  // namespace vgademo
