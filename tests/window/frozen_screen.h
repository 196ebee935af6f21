#pragma once
// The screen the probe writes out when its drawing stops (window_probe.cpp,
// --freeze-to), and how a shot of the window differs from it.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/picture.h"
#include "services/screen.h"
#include "support/xvfb_session.h"

namespace vgademo::testing {

// The screen, once the probe has written it; nullopt when it did not.
inline std::optional<Screen> ReadFrozenScreen(const std::string& path) {
  for (int wait = 0; wait < 100 && !std::filesystem::exists(path); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::ifstream in(path, std::ios::binary);
  Screen screen;
  in.read(reinterpret_cast<char*>(screen.pixels.data()), static_cast<std::streamsize>(screen.pixels.size()));
  for (Rgb6& c : screen.palette) in.read(reinterpret_cast<char*>(&c), 3);
  if (!in) return std::nullopt;
  return screen;
}

// Where a shot of the window first differs from the screen scaled afresh
// into its place, border and all, and how many pixels do; "" when none.
inline std::string DifferenceFromWhole(const Image& image, const Screen& screen) {
  const int width = image.width, height = image.height;
  const PictureRect place = FitPicture(width, height, PictureScale::Fill);
  std::vector<std::uint32_t> whole(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  ScaledPicture(place.width, place.height)
      .Draw(screen, whole.data() + place.y * width + place.x, static_cast<std::size_t>(width));
  int differing = 0;
  std::string first;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t want = whole[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu, got = image.at(x, y);
      if (want == got || differing++ > 0) continue;
      char text[96];
      std::snprintf(text, sizeof text, "%d,%d shows %06x, not %06x", x, y, got, want);
      first = text;
    }
  }
  return differing == 0 ? "" : std::to_string(differing) + " pixels differ, the first at " + first;
}

}  // namespace vgademo::testing
