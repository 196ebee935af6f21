#pragma once

namespace vgademo {

struct Stage;

// Effect 3's variables that are not common cells. The fan centre stays 0
// until the program's first pass sets it, so a first-pass erase in the
// program's first run radiates from (0, 0); later runs find 320 and 240.
struct FourFansOwn {
  float hubOffset = 0;
  float fanCentreX = 0;
  float fanCentreY = 0;
  float sideColour = 0;
  float redLevel = 0;
};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunFourFans(Stage& stage, FourFansOwn& own);

}  // namespace vgademo
