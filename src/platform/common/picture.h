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

// How the picture is sized to its output: as large as fits at 4:3, or only at
// whole multiples of 640x480.
enum class PictureScale : std::uint8_t { Fill, Integer };

// Where the 640x480 picture goes in an output of this many pixels: centred
// at 4:3, filling its width or height, or at the largest whole scale that
// fits; an output smaller than the picture gets it scaled down to fit either
// way.
PictureRect FitPicture(int outputWidth, int outputHeight, PictureScale scale);

// The largest whole scale at which the picture fits an area, at least 1.
int WholeScale(int width, int height);

// How a picture of `screenSize` pixels along one axis reaches `outputSize`:
// by nearest neighbour to this whole multiple of it, the output size rounded
// up (at least 1), then linearly to the output size. Rounded up, not down, so
// that the linear step never enlarges: each edge between two screen pixels
// then blends into at most one output pixel.
int NearestStepScale(int outputSize, int screenSize);

// Where one output pixel along an axis takes its colour from: screen pixel
// `source`, blended with the next one by weight / 256 (0: that pixel alone).
struct ScaleTap {
  std::uint16_t source;
  std::uint16_t weight;
  friend bool operator==(const ScaleTap&, const ScaleTap&) = default;
};

// The taps of every output pixel along an axis: the nearest step, then the
// linear one sampled at the output pixel's centre. At a whole scale each
// output pixel takes one screen pixel: nearest neighbour.
std::vector<ScaleTap> ScaleTaps(int outputSize, int screenSize);

// The channels of two colours mixed, weight / 256 of the second, rounded.
constexpr std::uint32_t BlendColours(std::uint32_t first, std::uint32_t second, unsigned weight) {
  std::uint32_t mixed = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const unsigned a = (first >> shift) & 0xFF, b = (second >> shift) & 0xFF;
    mixed |= ((a * (256 - weight) + b * weight + 128) >> 8) << shift;
  }
  return mixed;
}

// The picture at the size of its place: each output pixel the taps of its
// row and column, blended along the rows first and then down the columns.
// Draws the screen through its palette, or a 640x480 ARGB picture, at the
// top left of `argb`, rows `pitch` pixels apart.
class ScaledPicture {
 public:
  ScaledPicture(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  void Draw(const Screen& screen, std::uint32_t* argb, std::size_t pitch);
  // The screen through these colours, one word per attribute, whose four
  // bytes are blended as ARGB's are.
  void Draw(const Screen& screen, const std::array<std::uint32_t, kAttributeCount>& colours, std::uint32_t* out,
            std::size_t pitch);
  void Draw(const std::uint32_t* picture, std::uint32_t* argb, std::size_t pitch);
  // Only the output pixels that the damaged screen pixels reach through the
  // taps, blended edges included, each exactly as the whole picture has it;
  // the areas drawn, in output pixels, some of them perhaps overlapping.
  std::vector<PictureRect> Draw(const Screen& screen, const Damage& damage, std::uint32_t* argb, std::size_t pitch);
  // The output pixels whose taps read any pixel of the screen rectangle.
  PictureRect AreaOf(const PixelRect& changed) const;

  // The columns' taps as a row is widened: screen pixels from and to (the
  // same where the weight is 0) mixed by weight; and for each block of eight
  // output pixels whose screen pixels lie within eight of its first one, that
  // one (else kScattered) and the pixels' offsets from it.
  struct Columns {
    static constexpr std::uint32_t kScattered = ~0u;
    std::vector<std::uint32_t> from, to, weight;
    std::vector<std::uint32_t> blockFirst, fromOffset, toOffset;
  };

 private:
  // rowOf(row, into, first, end) puts at least pixels [first, end) of a
  // screen row in ARGB at into[first].
  template <typename RowOf>
  void DrawRows(const RowOf& rowOf, std::uint32_t* argb, std::size_t pitch, const PictureRect& area);
  // Screen row `row` as it stands in output pixels along the row, at least
  // [widenFirst_, widenEnd_) of it.
  template <typename RowOf>
  const std::uint32_t* Widened(const RowOf& rowOf, int row);

  int width_, height_;
  int wholeScale_;  // 0 where the place is no whole multiple of the picture
  std::vector<ScaleTap> rows_;
  Columns columns_;
  std::vector<std::uint32_t> converted_;   // one screen row in ARGB, and room to read a block past its end
  std::vector<std::uint32_t> mixed_;       // one output row, before it is streamed out
  std::vector<std::uint32_t> widened_[2];  // two screen rows widened
  int widenedRow_[2] = {-1, -1};
  std::size_t widenFirst_ = 0, widenEnd_ = 0;  // the output columns of the area being drawn
  int sourceFirst_ = 0, sourceEnd_ = 0;        // the screen columns their taps read
};

// Lines of text broken to the grid's width, one grid row each.
std::vector<std::string> GridLines(const std::vector<std::string_view>& paragraphs);

// Text from the top row of the grid, white on black cells, over an ARGB
// copy of the screen; rows beyond the grid are left out.
void DrawTextRows(const std::vector<std::string>& rows, std::uint32_t* argb, std::size_t pitch);

}  // namespace vgademo
