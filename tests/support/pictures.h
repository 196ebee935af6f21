#pragma once
// Pictures the program writes, read back as a viewer shows them.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vgademo::testing {

using Picture = std::vector<std::uint32_t>;  // 0xRRGGBB, row-major

struct DecodedGif {
  int width = 0, height = 0;
  Picture first, last;      // the canvas after the first frame and after the last
  std::vector<int> delays;  // hundredths, frame by frame
};

// Composes the frames as a viewer shows them: each one drawn over the last,
// its transparent pixels leaving the canvas as it was. Nullopt when giflib
// cannot read the file.
std::optional<DecodedGif> DecodeGif(const std::string& path);

// The default palette's 16 colours as the window shows them: 6-bit levels
// widened.
std::set<std::uint32_t> DefaultColours();

// A PNG's pixels; empty when libpng cannot read it.
Picture ReadPng(const std::string& path);

}  // namespace vgademo::testing
