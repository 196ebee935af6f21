#pragma once
// An 8x16 bitmap font for printable ASCII; bit 7 of a row is its leftmost
// pixel.
#include <array>
#include <cstdint>

namespace vgademo {

inline constexpr int kFirstGlyph = ' ';
inline constexpr int kGlyphCount = '~' - ' ' + 1;

using Glyph8x16 = std::array<std::uint8_t, 16>;
using GlyphTable = std::array<Glyph8x16, kGlyphCount>;

const Glyph8x16& Glyph(char c);

}  // namespace vgademo
