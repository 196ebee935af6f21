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

// The tiles a line between two points on the screen may touch, band of tile
// rows by band: a pixel of the line lies within half a pixel of the exact
// line across its longer axis, so in a band of rows [top, bottom] its x is
// within the exact line's x from row top - 1 to row bottom + 1, widened by
// a pixel for rounding. The exact x is followed in fixed point, 32 bits of
// fraction, floored: at most a pixel below it.
[[gnu::noinline]] void DamageLine(Damage& damage, int x1, int y1, int x2, int y2) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  const std::int64_t slope = (static_cast<std::int64_t>(x2 - x1) << 32) / (y2 - y1);
  const auto xAt = [&](int y) { return x1 + static_cast<int>((slope * (y - y1)) >> 32); };
  for (int band = top / Damage::kTileHeight; band <= bottom / Damage::kTileHeight; ++band) {
    const int bandTop = std::max(top, band * Damage::kTileHeight);
    const int bandBottom = std::min(bottom, band * Damage::kTileHeight + Damage::kTileHeight - 1);
    const int a = xAt(bandTop - 1), b = xAt(bandBottom + 1);
    damage.AddRect(std::max(left, std::min(a, b) - 1), bandTop, std::min(right, std::max(a, b) + 2), bandBottom);
  }
}

// The tiles a circle may touch. Its pixels lie within a pixel of the exact
// circle, so in a band of rows whose distances from the centre run from
// `near` to `far`, their distances across run from sqrt((r - 1)^2 - far^2)
// to sqrt((r + 1)^2 - near^2): two spans, left and right of the centre.
[[gnu::noinline]] void DamageCircle(Damage& damage, int x, int y, int r) {
  const int top = std::max(y - r, 0), bottom = std::min(y + r, kMaxY);
  if (x + r < 0 || x - r > kMaxX || top > bottom) return;
  if (r < Damage::kTileWidth) {
    damage.AddRect(std::max(x - r, 0), top, std::min(x + r, kMaxX), bottom);
    return;
  }
  const double outerSquared = (static_cast<double>(r) + 1) * (r + 1), innerSquared = (static_cast<double>(r) - 1) * (r - 1);
  for (int band = top / Damage::kTileHeight; band <= bottom / Damage::kTileHeight; ++band) {
    const int bandTop = std::max(top, band * Damage::kTileHeight);
    const int bandBottom = std::min(bottom, band * Damage::kTileHeight + Damage::kTileHeight - 1);
    const double near = bandTop <= y && y <= bandBottom ? 0 : std::min(std::abs(bandTop - y), std::abs(bandBottom - y));
    const double far = std::max(std::abs(bandTop - y), std::abs(bandBottom - y));
    const int outer = std::min(r, static_cast<int>(std::ceil(std::sqrt(std::max(0.0, outerSquared - near * near)))) + 1);
    const int inner = std::max(0, static_cast<int>(std::floor(std::sqrt(std::max(0.0, innerSquared - far * far)))) - 1);
    for (const auto& [from, to] : {std::pair{x - outer, x - inner}, std::pair{x + inner, x + outer}}) {
      if (to >= 0 && from <= kMaxX) damage.AddRect(std::max(from, 0), bandTop, std::min(to, kMaxX), bandBottom);
    }
  }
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
    screen.damage.AddRect(std::min(x1, x2), y1, std::max(x1, x2), y1);
    HorizontalRun(screen, x1, x2, y1, attribute);
    return static_cast<std::uint32_t>(std::abs(x2 - x1) + 1);
  }
  if (x1 == x2) {
    screen.damage.AddRect(x1, std::min(y1, y2), x1, std::max(y1, y2));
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
  DamageLine(screen.damage, x1, y1, x2, y2);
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
  screen.damage.AddRect(x1, y1, x2, y2);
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
  DamageCircle(screen.damage, x, y, r);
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

void DamageAttributes(Screen& screen, std::uint16_t attributes) {
  if (attributes == 0) return;
  bool shown[256];
  for (int value = 0; value < 256; ++value) shown[value] = (attributes >> (value & 0x0F)) & 1u;
  for (int band = 0; band < Damage::kRows; ++band) {
    for (int column = 0; column < Damage::kColumns; ++column) {
      const std::uint8_t* tile = Row(screen, band * Damage::kTileHeight) + column * Damage::kTileWidth;
      bool found = false;
      for (int y = 0; y < Damage::kTileHeight && !found; ++y, tile += kScreenWidth) {
        for (int x = 0; x < Damage::kTileWidth; ++x) found |= shown[tile[x]];
      }
      if (found) {
        screen.damage.AddRect(column * Damage::kTileWidth, band * Damage::kTileHeight, column * Damage::kTileWidth,
                              band * Damage::kTileHeight);
      }
    }
  }
}

}  // namespace vgademo::raster
