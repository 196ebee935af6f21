#pragma once
// The picture the window shows: the attribute screen through the palette,
// its place in the window, and text on the screen's 80x30 character grid.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/screen.h"

namespace vgademo {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 30;
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

// Each attribute's colour as 0xAARRGGBB.
std::array<std::uint32_t, kAttributeCount> ArgbColours(const Palette& palette);

// Ways to turn attributes into ARGB pixels: a portable loop, and the x86
// byte shuffles, where the 16 colours fit one shuffle table per channel.
enum class Conversion : std::uint8_t { Portable, Ssse3, Avx2 };

// The conversions this processor runs, the portable one first and the
// fastest last.
std::vector<Conversion> SupportedConversions();

// The whole screen as ARGB pixels, rows `pitch` pixels apart, by the fastest
// conversion this processor runs, or by the one named.
void ConvertScreen(const Screen& screen, std::uint32_t* argb, std::size_t pitch);
void ConvertScreen(const Screen& screen, std::uint32_t* argb, std::size_t pitch, Conversion conversion);

struct PictureRect {
  int x, y, width, height;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// Where the 640x480 picture goes in an output of this many pixels: centred
// at 4:3, at the largest whole scale that fits, or scaled down to fit an
// output smaller than the picture.
PictureRect FitPicture(int outputWidth, int outputHeight);

// The largest whole scale at which the picture fits an area, at least 1.
int WholeScale(int width, int height);

// Lines of text broken to the grid's width, one grid row each.
std::vector<std::string> GridLines(const std::vector<std::string_view>& paragraphs);

// Text from the top row of the grid, white on black cells, over an ARGB
// copy of the screen; rows beyond the grid are left out.
void DrawTextRows(const std::vector<std::string>& rows, std::uint32_t* argb, std::size_t pitch);

}  // namespace vgademo
