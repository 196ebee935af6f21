/*
 * A ring of 15 slots: with head_ 13 and count_ 4, Push writes slot 2 and Pop reads slot 13.
 */
#include "services/keyboard.h"

namespace vgademo {

bool TypeAhead::Push(KeyEntry key) {
  if (full()) return false;
  keys_[(head_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

std::optional<KeyEntry> TypeAhead::Pop() {
  if (count_ == 0) return std::nullopt;
  const KeyEntry key = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace vgademo
