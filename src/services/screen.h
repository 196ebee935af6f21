#pragma once
// The 640x480 screen of 16 attributes and the palette the attributes show.
#include <array>
#include <cstdint>

#include "services/damage.h"

namespace vgademo {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kAttributeCount = 16;
inline constexpr std::uint8_t kForeground = 15;
inline constexpr std::uint8_t kBackground = 0;

// One attribute's colour: red, green and blue, each 0..63.
struct Rgb6 {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

// A 6-bit channel as 8 bits, rounded: 0, 21, 42, 63 become 0, 85, 170, 255.
// Every picture the program shows or writes widens its colours so.
constexpr std::uint8_t WidenChannel(std::uint8_t level) { return static_cast<std::uint8_t>((level * 255 + 31) / 63); }

using Palette = std::array<Rgb6, kAttributeCount>;

extern const Palette kDefaultPalette;

struct Screen {
  // Row-major, one attribute 0..15 per byte.
  std::array<std::uint8_t, kScreenWidth * kScreenHeight> pixels{};
  Palette palette = kDefaultPalette;
  // False until the first SetScreenMode: the display is still in the mode it
  // was started from.
  bool graphicsMode = false;
  // What the request in progress may have changed, palette changes included;
  // cleared once the platform has seen it after the request.
  Damage damage;

  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)]; }
};

}  // namespace vgademo
