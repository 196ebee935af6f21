/*
 * Turns the marked tiles into a pixel count or rectangles, reading only the rows from first_ to
 * end_. Rects finds the runs of set bits in each row and hands them to JoinedRuns, which grows
 * rectangles downwards. Too many rectangles, and the same join runs again with one span per row.
 */
#include "services/damage.h"

#include <bit>

namespace vgademo {

int Damage::Pixels() const {
  int tiles = 0;
  for (int row = first_; row < end_; ++row) tiles += std::popcount(rows_[static_cast<std::size_t>(row)]);
  return tiles * kTileWidth * kTileHeight;
}

namespace {

// Runs of marked tiles row by row, each joined to the open rectangle above
// it that spans the same columns.
template <typename RunsOf>
std::vector<PixelRect> JoinedRuns(int first, int end, const RunsOf& runsOf) {
  std::vector<PixelRect> rects;
  std::vector<std::size_t> open, stillOpen;  // rectangles that reach the row above
  for (int row = first; row < end; ++row) {
    stillOpen.clear();
    runsOf(row, [&](int firstColumn, int endColumn) {
      const int x = firstColumn * Damage::kTileWidth, width = (endColumn - firstColumn) * Damage::kTileWidth;
      // Two marked tiles at columns 2 and 3 in both rows 5 and 6 give one rectangle: x 32, y 40,
      // 32 wide, 16 high.
      for (const std::size_t i : open) {
        if (rects[i].x == x && rects[i].width == width) {
          rects[i].height += Damage::kTileHeight;
          stillOpen.push_back(i);
          return;
        }
      }
      stillOpen.push_back(rects.size());
      rects.push_back({x, row * Damage::kTileHeight, width, Damage::kTileHeight});
    });
    // A row without runs leaves stillOpen empty, so a gap ends every open rectangle.
    open.swap(stillOpen);
  }
  return rects;
}

}  // namespace

PixelRect Damage::Bounds() const {
  std::uint64_t columns = 0;
  for (int row = first_; row < end_; ++row) columns |= rows_[static_cast<std::size_t>(row)];
  if (columns == 0) return {0, 0, 0, 0};
  const int first = std::countr_zero(columns), end = 64 - std::countl_zero(columns);
  return {first * kTileWidth, first_ * kTileHeight, (end - first) * kTileWidth, (end_ - first_) * kTileHeight};
}

std::vector<PixelRect> Damage::Rects(std::size_t most) const {
  std::vector<PixelRect> rects = JoinedRuns(first_, end_, [&](int row, const auto& run) {
    for (std::uint64_t bits = rows_[static_cast<std::size_t>(row)]; bits != 0;) {
      const int start = std::countr_zero(bits);
      const int length = std::countr_one(bits >> start);
      run(start, start + length);
      // Drops the run just reported; a shift by 64 would be undefined, so a run ending at bit 63
      // clears everything.
      bits &= length + start >= 64 ? 0 : ~std::uint64_t{0} << (start + length);
    }
  });
  if (rects.size() <= most) return rects;
  // One run per row at most, so never above 60 rectangles, though that can still exceed a small
  // `most`.
  return JoinedRuns(first_, end_, [&](int row, const auto& run) {
    if (const std::uint64_t bits = rows_[static_cast<std::size_t>(row)]; bits != 0) {
      run(std::countr_zero(bits), 64 - std::countl_zero(bits));
    }
  });
}

}  // namespace vgademo
