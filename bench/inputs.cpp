/*
 * Fills batches of kShapesPerBatch pseudo-random shapes for the drawing benchmarks. Each batch
 * function starts its own Seeded from a constant, plus the size where it takes one, so its result
 * depends on neither earlier calls nor their order. Within a batch the order of draws is part of
 * the data: adding, dropping or moving one Between call changes the shapes that follow.
 */
#include "inputs.h"

#include <algorithm>

#include "services/screen.h"

namespace vgademo::bench {
namespace {

std::uint8_t Attribute(Seeded& seeded) { return static_cast<std::uint8_t>(seeded.Between(0, kAttributeCount - 1)); }

}  // namespace

std::vector<Shape> Boxes(int maxSide) {
  Seeded seeded(0xB0C5u + static_cast<unsigned>(maxSide));
  std::vector<Shape> boxes;
  for (int i = 0; i < kShapesPerBatch; ++i) {
    // The size comes first because it limits the position: x may go up to kScreenWidth - width,
    // which puts the inclusive right edge on the last column.
    const int width = seeded.Between(1, maxSide), height = seeded.Between(1, maxSide);
    const int x = seeded.Between(0, kScreenWidth - width), y = seeded.Between(0, kScreenHeight - height);
    boxes.push_back({x, y, x + width - 1, y + height - 1, Attribute(seeded)});
  }
  return boxes;
}

namespace {

// A line whose longer axis spans 1..maxLength pixels (`fixed`: exactly maxLength).
Shape LineOf(Seeded& seeded, int maxLength, bool fixed) {
  // From here length is the distance between the ends, one less than the pixels covered: 64 pixels
  // give 63, one pixel gives 0.
  const int length = (fixed ? maxLength : seeded.Between(1, maxLength)) - 1;
  const int across = seeded.Between(-std::min(length, kScreenHeight - 1), std::min(length, kScreenHeight - 1));
  // A line too long for the height must run along x, and && then skips the draw altogether.
  const bool steep = length < kScreenHeight && seeded.Between(0, 1) == 1;
  const int sign = seeded.Between(0, 1) == 1 ? 1 : -1;
  const int dx = steep ? across : sign * length, dy = steep ? sign * length : across;
  // The start is kept far enough in for the end to fit too: dx = -10 allows x from 10 to
  // kScreenWidth - 1, dx = 10 from 0 to kScreenWidth - 11.
  const int x = seeded.Between(std::max(0, -dx), kScreenWidth - 1 - std::max(0, dx));
  const int y = seeded.Between(std::max(0, -dy), kScreenHeight - 1 - std::max(0, dy));
  return {x, y, x + dx, y + dy, Attribute(seeded)};
}

}  // namespace

std::vector<Shape> ShortLines() {
  Seeded seeded(0x5407u);
  std::vector<Shape> lines;
  for (int i = 0; i < kShapesPerBatch; ++i) lines.push_back(LineOf(seeded, 64, false));
  return lines;
}

std::vector<Shape> SizedLines(int length) {
  Seeded seeded(0x51AEu + static_cast<unsigned>(length));
  std::vector<Shape> lines;
  for (int i = 0; i < kShapesPerBatch; ++i) lines.push_back(LineOf(seeded, length, true));
  return lines;
}

std::vector<Shape> SizedBoxes(int side) {
  Seeded seeded(0x5B0Cu + static_cast<unsigned>(side));
  std::vector<Shape> boxes;
  const int height = std::min(side, kScreenHeight);
  for (int i = 0; i < kShapesPerBatch; ++i) {
    // Needs side <= kScreenWidth; one more would make Between take a remainder by zero.
    const int x = seeded.Between(0, kScreenWidth - side), y = seeded.Between(0, kScreenHeight - height);
    boxes.push_back({x, y, x + side - 1, y + height - 1, Attribute(seeded)});
  }
  return boxes;
}

std::vector<Ring> SizedCircles(int diameter) {
  Seeded seeded(0x5C1Cu + static_cast<unsigned>(diameter));
  std::vector<Ring> circles;
  const int r = diameter / 2;
  for (int i = 0; i < kShapesPerBatch; ++i) {
    // Once r passes half the width, both bounds become kScreenWidth / 2 and the centre is fixed; y
    // works likewise with the height.
    const int x = seeded.Between(std::min(r, kScreenWidth / 2), std::max(kScreenWidth - 1 - r, kScreenWidth / 2));
    const int y = seeded.Between(std::min(r, kScreenHeight / 2), std::max(kScreenHeight - 1 - r, kScreenHeight / 2));
    circles.push_back({x, y, r, Attribute(seeded)});
  }
  return circles;
}

std::vector<Shape> LongLines() {
  Seeded seeded(0x1046u);
  std::vector<Shape> lines;
  const auto x = [&] { return seeded.Between(-kScreenWidth / 2, kScreenWidth * 3 / 2); };
  const auto y = [&] { return seeded.Between(-kScreenHeight / 2, kScreenHeight * 3 / 2); };
  for (int i = 0; i < kShapesPerBatch; ++i) {
    // Separate declarators are evaluated in turn, which fixes the draw order; function arguments
    // would not.
    const int x1 = x(), y1 = y(), x2 = x(), y2 = y();
    lines.push_back({x1, y1, x2, y2, Attribute(seeded)});
  }
  return lines;
}

std::vector<Ring> Circles() {
  Seeded seeded(0xC1Cu);
  std::vector<Ring> circles;
  for (int i = 0; i < kShapesPerBatch; ++i) {
    const int x = seeded.Between(0, kScreenWidth - 1), y = seeded.Between(0, kScreenHeight - 1);
    circles.push_back({x, y, seeded.Between(1, 200), Attribute(seeded)});
  }
  return circles;
}

std::vector<Shape> Pixels() {
  Seeded seeded(0x919u);
  std::vector<Shape> pixels;
  for (int i = 0; i < kShapesPerBatch; ++i) {
    const int x = seeded.Between(-8, kScreenWidth + 7), y = seeded.Between(-8, kScreenHeight + 7);
    pixels.push_back({x, y, x, y, Attribute(seeded)});
  }
  return pixels;
}

}  // namespace vgademo::bench
