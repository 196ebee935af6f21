#pragma once

namespace vgademo {

struct Stage;

// Effect 2's variables that are not common cells. Every fan sets them all
// before it reads them, so nothing carried in changes what is drawn.
struct CentreFansOwn {
  float halfWidth = 0;
  float halfHeight = 0;
  float endOneX = 0;
  float endOneY = 0;
  float endTwoX = 0;
  float endTwoY = 0;
};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunCentreFans(Stage& stage, CentreFansOwn& own);

}  // namespace vgademo
