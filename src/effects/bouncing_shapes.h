#pragma once

namespace vgademo {

struct Stage;

// Effect 1's variables that are not common cells. The speeds and the
// circle/square alternation carry over to every later run of the effect.
struct BouncingShapesOwn {
  float stepX = 0;
  float stepY = 0;
  float leftLimit = 0;
  float rightLimit = 0;
  float topLimit = 0;
  float bottomLimit = 0;
  float restartCount = 0;
};

// Runs until a keyboard poll finds a key; returns with it in lastKey.
// speedRange, drawn once at start-up, bounds the speeds.
void RunBouncingShapes(Stage& stage, BouncingShapesOwn& own, float speedRange);

}  // namespace vgademo
