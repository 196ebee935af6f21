#pragma once

namespace vgademo {

struct Stage;

// Effect 5's variables that are not common cells. The pass count carries over
// to the next run, so the clear every 25th pass keeps its rhythm across runs.
struct CircleTrailsOwn {
  float trailPassCount = 0;
  float radiusLimit = 0;
};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunCircleTrails(Stage& stage, CircleTrailsOwn& own);

}  // namespace vgademo
