#pragma once

namespace vgademo {

struct Stage;

// Effect 8's variables that are not common cells. The clear counter carries
// over to the next run of the effect; entering the effect never resets it.
struct RingRipplesOwn {
  float startRadius1 = 0;
  float ringCycleCount = 0;
};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunRingRipples(Stage& stage, RingRipplesOwn& own);

}  // namespace vgademo
