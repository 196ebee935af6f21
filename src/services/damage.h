#pragma once
// Where the screen changed: tiles of 16x8 pixels, each marked when a request
// may have changed a pixel of it. Marking is as cheap as the request's own
// bounding shape, never a look at the pixels; a mark may stand for a tile
// whose pixels came out the same, but a changed pixel is always in a marked
// tile.
#include <array>
#include <cstdint>
#include <vector>

namespace vgademo {

// Pixels [x, x + width) x [y, y + height).
struct PixelRect {
  int x, y, width, height;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class Damage {
 public:
  static constexpr int kTileWidth = 16;
  static constexpr int kTileHeight = 8;
  static constexpr int kColumns = 40;  // 640 / kTileWidth
  static constexpr int kRows = 60;     // 480 / kTileHeight

  bool empty() const { return first_ >= end_; }
  // Pixels [x1, x2] x [y1, y2], both on the screen and in order.
  void AddRect(int x1, int y1, int x2, int y2) {
    const int top = y1 / kTileHeight, bottom = y2 / kTileHeight;
    const std::uint64_t columns = ColumnsOf(x1, x2);
    for (int row = top; row <= bottom; ++row) rows_[static_cast<std::size_t>(row)] |= columns;
    Widen(top, bottom + 1);
  }
  void AddAll() { AddRect(0, 0, kColumns * kTileWidth - 1, kRows * kTileHeight - 1); }
  void Add(const Damage& other) {
    for (int row = other.first_; row < other.end_; ++row) rows_[static_cast<std::size_t>(row)] |= other.rows_[static_cast<std::size_t>(row)];
    Widen(other.first_, other.end_);
  }
  void Clear() {
    for (int row = first_; row < end_; ++row) rows_[static_cast<std::size_t>(row)] = 0;
    first_ = kRows;
    end_ = 0;
  }

  // Bit c: tile column c of tile row `row`.
  std::uint64_t row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  // The tile rows [firstRow, endRow) hold every mark.
  int firstRow() const { return first_; }
  int endRow() const { return end_; }
  bool Covers(int x, int y) const { return (rows_[static_cast<std::size_t>(y / kTileHeight)] >> (x / kTileWidth)) & 1u; }
  // The screen's pixels in marked tiles.
  int Pixels() const;

  // The marked tiles as screen rectangles: each tile row's runs of marked
  // tiles, a run joined to the one just above it where both span the same
  // columns. Where that gives more than `most`, each tile row is one span
  // from its first marked tile to its last, joined so.
  std::vector<PixelRect> Rects(std::size_t most = 64) const;
  // The one rectangle that holds every marked tile; empty (0 by 0) when
  // there is none.
  PixelRect Bounds() const;

 private:
  static std::uint64_t ColumnsOf(int x1, int x2) {
    const int first = x1 / kTileWidth, last = x2 / kTileWidth;
    return (~std::uint64_t{0} >> (63 - last)) & (~std::uint64_t{0} << first);
  }
  void Widen(int first, int end) {
    if (first < first_) first_ = first;
    if (end > end_) end_ = end;
  }

  std::array<std::uint64_t, kRows> rows_{};
  int first_ = kRows, end_ = 0;
};

}  // namespace vgademo
