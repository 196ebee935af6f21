#include "services/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vgademo::raster {
namespace {

constexpr int kMaxX = kScreenWidth - 1;
constexpr int kMaxY = kScreenHeight - 1;

std::uint8_t* Row(Screen& screen, int y) { return screen.pixels.data() + static_cast<std::size_t>(y) * kScreenWidth; }

bool OnScreen(int x, int y) { return x >= 0 && x <= kMaxX && y >= 0 && y <= kMaxY; }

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
// original line, so rounding never accumulates between successive cuts.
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

void HorizontalRun(Screen& screen, int xa, int xb, int y, std::uint8_t attribute) {
  if (xa > xb) std::swap(xa, xb);
  std::memset(Row(screen, y) + xa, attribute, static_cast<std::size_t>(xb - xa + 1));
}

void VerticalRun(Screen& screen, int x, int ya, int yb, std::uint8_t attribute) {
  if (ya > yb) std::swap(ya, yb);
  std::uint8_t* p = Row(screen, ya) + x;
  for (int y = ya; y <= yb; ++y, p += kScreenWidth) *p = attribute;
}

}  // namespace

std::uint32_t Line(Screen& screen, int x1, int y1, int x2, int y2, std::uint8_t attribute) {
  unsigned code1 = OutcodeOf(x1, y1);
  unsigned code2 = OutcodeOf(x2, y2);
  if (code1 | code2) {
    double cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
    // Each cut lands a point on an edge; four per point settle any line in
    // exact arithmetic, and a line still unsettled after that grazes a corner.
    for (int cuts = 0; (code1 | code2) && cuts < 8; ++cuts) {
      if (code1 & code2) return 0;  // wholly beyond one edge
      if (code1) {
        CutToEdge(code1, cx1, cy1, x1, y1, x2, y2);
        code1 = OutcodeOf(cx1, cy1);
      } else {
        CutToEdge(code2, cx2, cy2, x1, y1, x2, y2);
        code2 = OutcodeOf(cx2, cy2);
      }
    }
    if (code1 & code2) return 0;
    x1 = RoundToPixel(cx1, kMaxX);
    y1 = RoundToPixel(cy1, kMaxY);
    x2 = RoundToPixel(cx2, kMaxX);
    y2 = RoundToPixel(cy2, kMaxY);
  }

  if (y1 == y2) {
    HorizontalRun(screen, x1, x2, y1, attribute);
    return static_cast<std::uint32_t>(std::abs(x2 - x1) + 1);
  }
  if (x1 == x2) {
    VerticalRun(screen, x1, y1, y2, attribute);
    return static_cast<std::uint32_t>(std::abs(y2 - y1) + 1);
  }

  // Bresenham from the first point to the second, both ends included.
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  std::uint32_t count = 0;
  for (;;) {
    Row(screen, y1)[x1] = attribute;
    ++count;
    if (x1 == x2 && y1 == y2) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y1 += sy;
    }
  }
  return count;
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
  for (int y = y1; y <= y2; ++y) std::memset(Row(screen, y) + x1, attribute, width);
  return static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(y2 - y1 + 1);
}

std::uint32_t Pixel(Screen& screen, int x, int y, std::uint8_t attribute) {
  if (!OnScreen(x, y)) return 0;
  Row(screen, y)[x] = attribute;
  return 1;
}

std::uint32_t Circle(Screen& screen, int x, int y, int r, std::uint8_t attribute) {
  std::uint32_t count = 0;
  int u = 0;
  int v = r;
  int d = 1 - r;
  for (;;) {
    count += Pixel(screen, x + u, y + v, attribute) + Pixel(screen, x - u, y + v, attribute) +
             Pixel(screen, x + u, y - v, attribute) + Pixel(screen, x - u, y - v, attribute) +
             Pixel(screen, x + v, y + u, attribute) + Pixel(screen, x - v, y + u, attribute) +
             Pixel(screen, x + v, y - u, attribute) + Pixel(screen, x - v, y - u, attribute);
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
