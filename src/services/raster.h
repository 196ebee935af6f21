#pragma once
// Pixel-level drawing into the screen's attribute buffer. Arguments are
// already converted screen coordinates (any 16-bit value) and an attribute
// 0..15; every routine clips, marks the tiles it may have changed in the
// screen's damage, and returns how many pixels it set.
#include <cstddef>
#include <cstdint>

#include "services/screen.h"

namespace vgademo::raster {

// Cuts a line to the screen by outcodes, its ends rounded to pixels; false
// when nothing of it is on the screen. Line draws what it leaves.
bool ClipLine(int& x1, int& y1, int& x2, int& y2);
std::uint32_t Line(Screen& screen, int x1, int y1, int x2, int y2, std::uint8_t attribute);
std::uint32_t Fill(Screen& screen, int x1, int y1, int x2, int y2, std::uint8_t attribute);
std::uint32_t Circle(Screen& screen, int x, int y, int r, std::uint8_t attribute);
inline std::uint32_t Pixel(Screen& screen, int x, int y, std::uint8_t attribute) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return 0;
  screen.damage.AddRect(x, y, x, y);
  screen.pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] = attribute;
  return 1;
}
// Marks every tile that holds a pixel of one of the attributes whose bits
// are set: what a change of their colours changes.
void DamageAttributes(Screen& screen, std::uint16_t attributes);

}  // namespace vgademo::raster
