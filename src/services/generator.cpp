/*
 * Steps one 24-bit state per number drawn; reseeding replaces only part of it.
 */
#include "services/generator.h"

#include <cstring>

namespace vgademo {

ext Generator::Rnd() {
  state_ = (state_ * 16598013u + 12820163u) & kMask;
  return static_cast<ext>(state_) / 16777216;
}

void Generator::Randomize(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Only the double's upper 32 bits count, folded to 16 by XOR.
  const auto high = static_cast<std::uint32_t>(((bits >> 32) & 0xFFFF) ^ ((bits >> 48) & 0xFFFF));
  state_ = (high << 8) | (state_ & 0xFF);
}

}  // namespace vgademo
