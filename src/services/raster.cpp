#include "services/raster.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace vgademo::raster {
namespace {

constexpr int kMaxX = kScreenWidth - 1;
constexpr int kMaxY = kScreenHeight - 1;

std::uint8_t* Row(Screen& screen, int y) { return screen.pixels.data() + static_cast<std::size_t>(y) * kScreenWidth; }

enum Outcode : unsigned { kInside = 0, kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

unsigned OutcodeOf(double x, double y) {
  unsigned code = kInside;
  if (x < 0) code |= kLeft;
  else if (x > kMaxX) code |= kRight;
  if (y < 0) code |= kTop;
  else if (y > kMaxY) code |= kBottom;
  return code;
}

// Moves a point outside the screen onto the edge its outcode names, along the
// uncut line, so rounding never accumulates between successive cuts.
void CutToEdge(unsigned code, double& x, double& y, double ox1, double oy1, double ox2, double oy2) {
  const double dx = ox2 - ox1;
  const double dy = oy2 - oy1;
  if (code & kTop) {
    x = ox1 + dx * (0 - oy1) / dy;
    y = 0;
  } else if (code & kBottom) {
    x = ox1 + dx * (kMaxY - oy1) / dy;
    y = kMaxY;
  } else if (code & kLeft) {
    y = oy1 + dy * (0 - ox1) / dx;
    x = 0;
  } else {
    y = oy1 + dy * (kMaxX - ox1) / dx;
    x = kMaxX;
  }
}

int RoundToPixel(double v, int limit) { return std::clamp(static_cast<int>(std::lround(v)), 0, limit); }

// Rows as a few overlapping stores each, the same for every row of a box: a
// memset call costs more than such a row itself.
using Block = std::uint8_t __attribute__((vector_size(16)));

template <typename Word>
void Store(std::uint8_t* p, const Word& pattern) {
  std::memcpy(p, &pattern, sizeof pattern);
}

// `stores` words from the front of each row and as many, overlapping them,
// ending at its end: rows of stores * sizeof(Word) to twice that.
template <typename Word, int stores>
void StoreRows(std::uint8_t* p, std::size_t width, std::size_t height, Word pattern) {
  for (std::size_t row = 0; row < height; ++row, p += kScreenWidth) {
    for (int i = 0; i < stores; ++i) {
      Store(p + i * sizeof(Word), pattern);
      Store(p + width - (stores - i) * sizeof(Word), pattern);
    }
  }
}

constexpr std::size_t kShortRow = 64;

// Longer rows as pairs of blocks from the front, and one pair ending at the
// row's end: still fewer stores than a memset call costs for each row.
void StoreLongRows(std::uint8_t* p, std::size_t width, std::size_t height, Block pattern) {
  constexpr std::size_t kPair = 2 * sizeof(Block);
  for (std::size_t row = 0; row < height; ++row, p += kScreenWidth) {
    for (std::size_t i = 0; i + kPair < width; i += kPair) {
      Store(p + i, pattern);
      Store(p + i + sizeof(Block), pattern);
    }
    Store(p + width - kPair, pattern);
    Store(p + width - sizeof(Block), pattern);
  }
}

// Fills `height` rows of `width` pixels from p down.
void FillRows(std::uint8_t* p, std::size_t width, std::size_t height, std::uint8_t attribute) {
  const std::uint64_t pattern = 0x0101010101010101u * attribute;
  if (width > kShortRow) {
    StoreLongRows(p, width, height, Block{} + attribute);
  } else if (width >= 32) {
    StoreRows<Block, 2>(p, width, height, Block{} + attribute);
  } else if (width >= 16) {
    StoreRows<Block, 1>(p, width, height, Block{} + attribute);
  } else if (width >= 8) {
    StoreRows<std::uint64_t, 1>(p, width, height, pattern);
  } else if (width >= 4) {
    StoreRows<std::uint32_t, 1>(p, width, height, static_cast<std::uint32_t>(pattern));
  } else if (width >= 2) {
    StoreRows<std::uint16_t, 1>(p, width, height, static_cast<std::uint16_t>(pattern));
  } else {
    for (std::size_t row = 0; row < height; ++row, p += kScreenWidth) *p = attribute;
  }
}

void HorizontalRun(Screen& screen, int xa, int xb, int y, std::uint8_t attribute) {
  if (xa > xb) std::swap(xa, xb);
  FillRows(Row(screen, y) + xa, static_cast<std::size_t>(xb - xa + 1), 1, attribute);
}

void VerticalRun(Screen& screen, int x, int ya, int yb, std::uint8_t attribute) {
  if (ya > yb) std::swap(ya, yb);
  FillRows(Row(screen, ya) + x, 1, static_cast<std::size_t>(yb - ya + 1), attribute);
}

// The pixels (x - a, y) and (x + a, y) that fall on the screen; how many.
std::uint32_t ClippedPair(Screen& screen, int x, int a, int y, std::uint8_t attribute) {
  if (y < 0 || y > kMaxY) return 0;
  std::uint8_t* row = Row(screen, y);
  std::uint32_t count = 0;
  if (x - a >= 0 && x - a <= kMaxX) {
    row[x - a] = attribute;
    ++count;
  }
  if (x + a >= 0 && x + a <= kMaxX) {
    row[x + a] = attribute;
    ++count;
  }
  return count;
}

}  // namespace

bool ClipLine(int& x1, int& y1, int& x2, int& y2) {
  unsigned code1 = OutcodeOf(x1, y1);
  unsigned code2 = OutcodeOf(x2, y2);
  if ((code1 | code2) == 0) return true;
  double cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
  // Each cut lands a point on an edge; four per point settle any line in
  // exact arithmetic, and a line still unsettled after that grazes a corner.
  for (int cuts = 0; (code1 | code2) && cuts < 8; ++cuts) {
    if (code1 & code2) return false;  // wholly beyond one edge
    if (code1) {
      CutToEdge(code1, cx1, cy1, x1, y1, x2, y2);
      code1 = OutcodeOf(cx1, cy1);
    } else {
      CutToEdge(code2, cx2, cy2, x1, y1, x2, y2);
      code2 = OutcodeOf(cx2, cy2);
    }
  }
  if (code1 & code2) return false;
  x1 = RoundToPixel(cx1, kMaxX);
  y1 = RoundToPixel(cy1, kMaxY);
  x2 = RoundToPixel(cx2, kMaxX);
  y2 = RoundToPixel(cy2, kMaxY);
  return true;
}

std::uint32_t Line(Screen& screen, int x1, int y1, int x2, int y2, std::uint8_t attribute) {
  if ((OutcodeOf(x1, y1) | OutcodeOf(x2, y2)) != kInside && !ClipLine(x1, y1, x2, y2)) return 0;
  if (y1 == y2) {
    HorizontalRun(screen, x1, x2, y1, attribute);
    return static_cast<std::uint32_t>(std::abs(x2 - x1) + 1);
  }
  if (x1 == x2) {
    VerticalRun(screen, x1, y1, y2, attribute);
    return static_cast<std::uint32_t>(std::abs(y2 - y1) + 1);
  }

  // Bresenham from the first point to the second, both ends included, with
  // ties moving: the longer axis moves at every step, and after i steps the
  // shorter one has moved floor((2 i minor + major) / (2 major)) times. That
  // count comes from a 12.20 fixed-point sum with the slope rounded up, so
  // that no step waits on the one before (a decision at every pixel is a
  // chain of dependent steps, and costly where the compiler chooses
  // conditional moves for it). The sum exceeds the exact quotient by less
  // than i / 2^20, and a quotient that is not whole lies at least
  // 1 / (2 major) below the next whole number: for every line on the screen
  // (2 i major < 2 x 640^2 < 2^20) the count is exact.
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  const std::ptrdiff_t xStep = x1 < x2 ? 1 : -1;
  const std::ptrdiff_t yStep = y1 < y2 ? kScreenWidth : -kScreenWidth;
  const bool xMajor = dx >= dy;
  const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const std::ptrdiff_t majorStep = xMajor ? xStep : yStep, minorStep = xMajor ? yStep : xStep;
  constexpr int kFraction = 20;
  const auto longer = static_cast<std::uint32_t>(major), shorter = static_cast<std::uint32_t>(minor);
  const std::uint32_t slope = ((shorter << kFraction) + longer - 1) / longer;
  std::uint8_t* p = Row(screen, y1) + x1;
  std::uint32_t moved = std::uint32_t{1} << (kFraction - 1);
  for (int i = 0; i <= major; ++i, p += majorStep, moved += slope) {
    p[static_cast<std::ptrdiff_t>(moved >> kFraction) * minorStep] = attribute;
  }
  return static_cast<std::uint32_t>(major + 1);
}

std::uint32_t Fill(Screen& screen, int x1, int y1, int x2, int y2, std::uint8_t attribute) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 < 0 || x1 > kMaxX || y2 < 0 || y1 > kMaxY) return 0;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kMaxX);
  y1 = std::max(y1, 0);
  y2 = std::min(y2, kMaxY);
  const auto width = static_cast<std::size_t>(x2 - x1 + 1);
  const auto height = static_cast<std::size_t>(y2 - y1 + 1);
  std::uint8_t* p = Row(screen, y1) + x1;
  if (width == kScreenWidth) {
    std::memset(p, attribute, width * height);  // whole rows are one block
  } else {
    FillRows(p, width, height, attribute);
  }
  return static_cast<std::uint32_t>(width * height);
}

std::uint32_t Circle(Screen& screen, int x, int y, int r, std::uint8_t attribute) {
  std::uint32_t count = 0;
  int u = 0;
  int v = r;
  int d = 1 - r;
  // Wholly on the screen, every pixel is set without a check, through
  // offsets from the centre.
  const bool inside = x - r >= 0 && x + r <= kMaxX && y - r >= 0 && y + r <= kMaxY;
  std::uint8_t* centre = inside ? Row(screen, y) + x : nullptr;
  for (;;) {
    if (inside) {
      const std::ptrdiff_t uRows = std::ptrdiff_t{u} * kScreenWidth, vRows = std::ptrdiff_t{v} * kScreenWidth;
      centre[vRows + u] = centre[vRows - u] = centre[-vRows + u] = centre[-vRows - u] = attribute;
      centre[uRows + v] = centre[uRows - v] = centre[-uRows + v] = centre[-uRows - v] = attribute;
      count += 8;
    } else {
      count += ClippedPair(screen, x, u, y + v, attribute) + ClippedPair(screen, x, u, y - v, attribute) +
               ClippedPair(screen, x, v, y + u, attribute) + ClippedPair(screen, x, v, y - u, attribute);
    }
    if (u >= v) break;
    if (d < 0) {
      d += 2 * u + 3;
    } else {
      d += 2 * (u - v) + 5;
      --v;
    }
    ++u;
  }
  return count;
}

}  // namespace vgademo::raster
