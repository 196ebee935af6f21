#pragma once
// Whether a shot shows the program's picture where it places it: the window
// tests of existing windows and of several monitors.
#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "support/pictures.h"
#include "support/xvfb_session.h"

namespace vgademo::testing {

// The picture of a window this size as the program places it: 640x480 at
// the largest whole scale, centred.
struct Place {
  int x, y, scale;
};
inline Place PlaceIn(int width, int height) {
  const int scale = std::max(1, std::min(width / 640, height / 480));
  return {(width - 640 * scale) / 2, (height - 480 * scale) / 2, scale};
}

// Whether the shot shows the program's picture in its place: every pixel a
// colour of the default palette, the border black, each picture pixel a
// whole block of the scale, and at least `colours` colours besides black.
inline bool ShowsThePicture(const Image& image, const Place& place, std::size_t colours, std::string& why) {
  static const std::set<std::uint32_t> palette = DefaultColours();
  std::set<std::uint32_t> seen;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t colour = image.at(x, y);
      const bool inside = x >= place.x && x < place.x + 640 * place.scale && y >= place.y && y < place.y + 480 * place.scale;
      const auto at = " at " + std::to_string(x) + "," + std::to_string(y);
      if (!palette.count(colour)) return why = "not a palette colour" + at, false;
      if (!inside && colour != 0) return why = "border not black" + at, false;
      if (inside && colour != image.at(x - (x - place.x) % place.scale, y - (y - place.y) % place.scale)) {
        return why = "not a whole block" + at, false;
      }
      if (colour != 0) seen.insert(colour);
    }
  }
  why = std::to_string(seen.size()) + " colours besides black";
  return seen.size() >= colours;
}

// The part of a shot in this rectangle.
inline Image Cropped(const Image& image, int x, int y, int width, int height) {
  Image part{width, height, {}};
  for (int row = y; row < y + height; ++row) {
    part.pixels.insert(part.pixels.end(), image.pixels.begin() + row * image.width + x,
                       image.pixels.begin() + row * image.width + x + width);
  }
  return part;
}

// Waits until a shot of the window shows the picture; the reason when none did.
inline std::string WaitForPicture(const VirtualDisplay& display, unsigned long window, const Place& place,
                                  std::size_t colours = 6) {
  std::string why = "xwd gave no picture";
  for (int shot = 0; shot < 60; ++shot) {
    if (const auto image = Screenshot(display, window); image && ShowsThePicture(*image, place, colours, why)) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return why;
}

}  // namespace vgademo::testing
