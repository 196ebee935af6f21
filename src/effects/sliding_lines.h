#pragma once

namespace vgademo {

struct Stage;

// Effect 10's variables that are not common cells: the two slide steps,
// drawn anew every cycle.
struct SlidingLinesOwn {
  float hStep = 0;
  float vStep = 0;
};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunSlidingLines(Stage& stage, SlidingLinesOwn& own);

}  // namespace vgademo
