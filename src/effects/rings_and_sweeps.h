#pragma once

namespace vgademo {

struct Stage;

// Effect 12's variables that are not common cells. ringColour carries over to
// the next run of the effect: its coloured rings go on from it.
struct RingsAndSweepsOwn {
  float ringRadius = 0;
  float ringColour = 0;
  float sweepColour = 0;
  float radiusStep = 0;
  float maxRadius = 0;
  float sweepStep = 0;
};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunRingsAndSweeps(Stage& stage, RingsAndSweepsOwn& own);

}  // namespace vgademo
