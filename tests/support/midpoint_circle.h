#pragma once
// The midpoint circle, written apart from the services as a plain
// reference: the tests check the services' circles against it, and the
// benchmarks hand its points to SDL to draw the same pixels.

namespace vgademo::testing {

// Calls plot(x, y) for the eight points of every midpoint step of the circle
// about (x, y) with radius r, off-screen ones included.
template <typename Plot>
void ForEachMidpointPoint(int x, int y, int r, Plot plot) {
  int u = 0, v = r, d = 1 - r;
  for (;;) {
    plot(x + u, y + v);
    plot(x - u, y + v);
    plot(x + u, y - v);
    plot(x - u, y - v);
    plot(x + v, y + u);
    plot(x - v, y + u);
    plot(x + v, y - u);
    plot(x - v, y - u);
    if (u >= v) return;
    if (d < 0) {
      d += 2 * u + 3;
    } else {
      d += 2 * (u - v) + 5;
      --v;
    }
    ++u;
  }
}

}  // namespace vgademo::testing
