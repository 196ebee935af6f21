#pragma once
// The seeded shapes every contender of a class draws, the same for all of
// them in one run and in every run.
#include <cstdint>
#include <vector>

namespace vgademo::bench {

// A box's corners, a line's ends, or a pixel at (x1, y1).
struct Shape {
  int x1, y1, x2, y2;
  std::uint8_t attribute;
};

struct Ring {
  int x, y, radius;
  std::uint8_t attribute;
};

// splitmix64: the same numbers from every compiler and library.
class Seeded {
 public:
  explicit Seeded(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // lo..hi, both included.
  int Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }

 private:
  std::uint64_t state_;
};

inline constexpr int kShapesPerBatch = 1024;

// Boxes 1..maxSide pixels wide and high, wholly on the screen.
std::vector<Shape> Boxes(int maxSide);
// Lines of 1..64 pixels, wholly on the screen, in every direction.
std::vector<Shape> ShortLines();
// Lines between points up to half a screen beyond every edge: most cross the
// screen and are clipped, some miss it.
std::vector<Shape> LongLines();
// Circles of radius 1..200 centred on the screen, the larger ones clipped.
std::vector<Ring> Circles();
// Single pixels, a few of them just off the screen.
std::vector<Shape> Pixels();

// Shapes of one size, for the cost against size: lines whose longer axis
// spans `length` pixels, in every direction that fits; boxes `side` wide
// and as high as fits, up to `side`; circles of radius `diameter` / 2, the
// ones wider than the screen is high cut at the top and bottom. All but
// those circles lie wholly on the screen.
std::vector<Shape> SizedLines(int length);
std::vector<Shape> SizedBoxes(int side);
std::vector<Ring> SizedCircles(int diameter);

}  // namespace vgademo::bench
