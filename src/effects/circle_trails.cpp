// Effect 5: pass after pass, a trail of growing circles stepping 3 pixels at a
// time along one of eight straight paths; the trails pile up until every 25th
// pass clears the screen.
#include "effects/circle_trails.h"

#include <array>

#include "effects/stage.h"

namespace vgademo {
namespace {

// The bounds are deliberately uneven: down to y < 400, up to y > 40, right to
// x < 600, left to x > 40.
enum class GoesOnWhile { YBelow400, YAbove40, XBelow600, XAbove40 };

struct TrailPath {
  float firstX;
  float firstY;
  float moveX;
  float moveY;
  GoesOnWhile test;
};

// Rows 1..8 of trailPath; y grows downwards.
constexpr std::array<TrailPath, 8> kTrailPaths = {{
    {320, 0, 0, 3, GoesOnWhile::YBelow400},
    {320, 480, 0, -3, GoesOnWhile::YAbove40},
    {0, 240, 3, 0, GoesOnWhile::XBelow600},
    {640, 240, -3, 0, GoesOnWhile::XAbove40},
    {640, 0, -3, 3, GoesOnWhile::YBelow400},
    {0, 0, 3, 3, GoesOnWhile::YBelow400},
    {640, 480, -3, -3, GoesOnWhile::YAbove40},
    {0, 480, 3, -3, GoesOnWhile::YAbove40},
}};

bool GoesOn(GoesOnWhile test, float x, float y) {
  switch (test) {
    case GoesOnWhile::YBelow400: return y < 400;
    case GoesOnWhile::YAbove40: return y > 40;
    case GoesOnWhile::XBelow600: return x < 600;
    case GoesOnWhile::XAbove40: return x > 40;
  }
  return false;
}

}  // namespace

void RunCircleTrails(Stage& stage, CircleTrailsOwn& own) {
  Services& s = stage.services;
  // Not set at entry: goes on from where the last run of this effect left it.
  float& trailPassCount = own.trailPassCount;
  float& radiusLimit = own.radiusLimit;
  float& trailRadius = stage.cells.cellH;
  // Effect 6 continues its line colours from the colour left here.
  float& trailColour = stage.cells.cellF;
  float& radiusGrowth = stage.cells.cellG;
  float& trailPath = stage.cells.cellL;
  float& trailX = stage.cells.cellN;
  float& trailY = stage.cells.cellM;

  // Entry.
  s.SetScreenMode();
  s.ClearScreen();

  for (;;) {
    trailPassCount = ext(trailPassCount) + 1;
    if (trailPassCount == 25) {
      s.ClearScreen();
      trailPassCount = 0;
    }
    trailRadius = 1;
    s.Randomize(s.Timer());
    // The clearing pass and the four after it never draw in black; the other
    // twenty may, and so erase older trails.
    if (trailPassCount < 5) {
      trailColour = Floor(s.Rnd() * 15) + 1;
    } else {
      trailColour = Floor(s.Rnd() * 15);
    }
    radiusGrowth = Floor(s.Rnd() * 2) + 1;
    radiusLimit = Floor(s.Rnd() * 150) + 25;
    trailPath = Floor(s.Rnd() * 8) + 1;

    const TrailPath& path = kTrailPaths[static_cast<std::size_t>(RoundToInt(trailPath) - 1)];
    trailX = path.firstX;
    trailY = path.firstY;
    while (GoesOn(path.test, trailX, trailY)) {
      if (stage.KeyPressed()) return;
      s.DrawCircle(trailX, trailY, trailRadius, RoundToInt(trailColour));
      trailRadius = ext(trailRadius) + radiusGrowth;
      if (trailRadius > radiusLimit) trailRadius = 1;
      trailX = ext(trailX) + path.moveX;
      trailY = ext(trailY) + path.moveY;
    }
  }
}

}  // namespace vgademo
