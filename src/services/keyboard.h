#pragma once
// The type-ahead buffer: keys pressed and not yet read, oldest first.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vgademo {

// The character code of Escape, the key that ends the program.
inline constexpr std::uint8_t kEscapeCode = 27;

// One waiting key as the keyboard layer delivers it: a character code, or
// code 0 with the key's scan code for keys that type no character. Both 0
// marks a key the layer does not translate; a poll drops it.
struct KeyEntry {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  friend bool operator==(const KeyEntry&, const KeyEntry&) = default;
};

class TypeAhead {
 public:
  static constexpr std::size_t kCapacity = 15;

  // False, and the key is dropped, when the buffer already holds 15 keys.
  bool Push(KeyEntry key);
  std::optional<KeyEntry> Pop();
  std::size_t size() const { return count_; }
  bool full() const { return count_ == kCapacity; }

 private:
  std::array<KeyEntry, kCapacity> keys_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace vgademo
