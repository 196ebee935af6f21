#include "platform/sdl/picture.h"

#include <algorithm>

#include "platform/sdl/font_8x16.h"

namespace vgademo {

std::array<std::uint32_t, kAttributeCount> ArgbColours(const Palette& palette) {
  std::array<std::uint32_t, kAttributeCount> colours{};
  for (std::size_t a = 0; a < colours.size(); ++a) {
    const Rgb6& c = palette[a];
    colours[a] = 0xFF000000u | std::uint32_t{WidenLevel(c.red)} << 16 | std::uint32_t{WidenLevel(c.green)} << 8 |
                 WidenLevel(c.blue);
  }
  return colours;
}

void ConvertScreen(const Screen& screen, std::uint32_t* argb, std::size_t pitch) {
  const auto colours = ArgbColours(screen.palette);
  const std::uint8_t* source = screen.pixels.data();
  for (int y = 0; y < kScreenHeight; ++y, source += kScreenWidth, argb += pitch) {
    for (int x = 0; x < kScreenWidth; ++x) argb[x] = colours[source[x] & 0x0F];
  }
}

PictureRect FitPicture(int outputWidth, int outputHeight) {
  int width = 0, height = 0;
  if (outputWidth >= kScreenWidth && outputHeight >= kScreenHeight) {
    const int scale = WholeScale(outputWidth, outputHeight);
    width = kScreenWidth * scale;
    height = kScreenHeight * scale;
  } else if (outputWidth * kScreenHeight <= outputHeight * kScreenWidth) {
    width = outputWidth;  // narrower than 4:3: the width limits
    height = outputWidth * kScreenHeight / kScreenWidth;
  } else {
    height = outputHeight;
    width = outputHeight * kScreenWidth / kScreenHeight;
  }
  return {(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

int WholeScale(int width, int height) { return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight)); }

std::vector<std::string> GridLines(const std::vector<std::string_view>& paragraphs) {
  std::vector<std::string> rows;
  for (std::string_view text : paragraphs) {
    do {
      rows.emplace_back(text.substr(0, kTextColumns));
      text.remove_prefix(std::min<std::size_t>(text.size(), kTextColumns));
    } while (!text.empty());
  }
  return rows;
}

void DrawTextRows(const std::vector<std::string>& rows, std::uint32_t* argb, std::size_t pitch) {
  constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;
  for (std::size_t row = 0; row < rows.size() && row < kTextRows; ++row) {
    for (std::size_t column = 0; column < rows[row].size() && column < kTextColumns; ++column) {
      const auto& glyph = Glyph(rows[row][column]);
      std::uint32_t* cell = argb + row * kCellHeight * pitch + column * kCellWidth;
      for (int line = 0; line < kCellHeight; ++line, cell += pitch) {
        for (int bit = 0; bit < kCellWidth; ++bit) cell[bit] = (glyph[line] & (0x80 >> bit)) ? kWhite : kBlack;
      }
    }
  }
}

}  // namespace vgademo
