#pragma once

namespace vgademo {

struct Stage;

// Effect 6's variables that are not common cells. The window's top and left
// edges carry over to the next run; its bottom and right edges are set again
// at every entry.
struct ShrinkingWindowOwn {
  float windowTop = 0;
  float windowBottom = 0;
  float windowLeft = 0;
  float windowRight = 0;
  float topStep = 0;
  float leftStep = 0;
  float rightStep = 0;
  float phasePassCount = 0;
  float lineX2 = 0;
  float lineY2 = 0;
};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
void RunShrinkingWindow(Stage& stage, ShrinkingWindowOwn& own);

}  // namespace vgademo
