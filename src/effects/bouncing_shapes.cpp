// Effect 1: one shape bouncing diagonally off four limit lines, leaving a
// trail of circles or filled squares whose colour advances at every copy.
#include "effects/bouncing_shapes.h"

#include "effects/stage.h"

namespace vgademo {
namespace {

enum class Phase { A, B, C, D };  // right-up, right-down, left-down, left-up

}  // namespace

void RunBouncingShapes(Stage& stage, BouncingShapesOwn& own, float speedRange) {
  Services& s = stage.services;
  float& stepX = own.stepX;
  float& stepY = own.stepY;
  float& leftLimit = own.leftLimit;
  float& rightLimit = own.rightLimit;
  float& topLimit = own.topLimit;
  float& bottomLimit = own.bottomLimit;
  float& restartCount = own.restartCount;
  float& shapeX = stage.cells.cellA;
  float& shapeY = stage.cells.cellB;
  float& shapeSize = stage.cells.cellC;
  float& phaseCount = stage.cells.cellD;
  // Not set at entry: the first copies take whatever the last effect to write
  // cellE left there.
  float& shapeColour = stage.cells.cellE;

  const auto placeShape = [&] {
    const float xBase = Floor(s.Rnd() * 200);
    shapeX = xBase + Floor(s.Rnd() * 25);
    const float yBase = Floor(s.Rnd() * 300);
    shapeY = yBase + Floor(s.Rnd() * 2);
    const float sizeBase = Floor(s.Rnd() * 12);
    shapeSize = sizeBase + Floor(s.Rnd() * 12);
    phaseCount = 0;
    rightLimit = 640 - shapeSize * 2;
    leftLimit = shapeSize * 2;
    topLimit = shapeSize * 2;
    bottomLimit = 480 - shapeSize * 2;
  };

  const auto phaseHolds = [&](Phase phase) {
    switch (phase) {
      case Phase::A: return shapeY > topLimit && shapeX < rightLimit;
      case Phase::B: return shapeX < rightLimit && shapeY < bottomLimit;
      case Phase::C: return shapeY < bottomLimit && shapeX > leftLimit;
      case Phase::D: return shapeX > leftLimit && shapeY > topLimit;
    }
    return false;
  };

  const auto nextPhase = [&](Phase phase) {
    switch (phase) {
      case Phase::A: return shapeY <= topLimit ? Phase::B : Phase::D;
      case Phase::B: return shapeX >= rightLimit ? Phase::C : Phase::A;
      case Phase::C: return shapeY >= bottomLimit ? Phase::D : Phase::B;
      case Phase::D: return shapeX <= leftLimit ? Phase::A : Phase::C;
    }
    return Phase::A;
  };

  const auto drawCopy = [&] {
    const int colour = RoundToInt(shapeColour);
    if (Floor(ext(restartCount) / 2) == ext(restartCount) / 2) {
      // A colour carried in below -1 is outside the circle's domain and would
      // stop the program; such a circle takes the low-8-bit rule squares use.
      s.DrawCircle(shapeX, shapeY, shapeSize, colour < -1 ? AttributeOf(colour) : colour);
    } else {
      s.FillBox(shapeX, shapeY, ext(shapeX) + shapeSize, ext(shapeY) + shapeSize, colour);
    }
  };

  const auto move = [&](Phase phase) {
    const bool right = phase == Phase::A || phase == Phase::B;
    const bool down = phase == Phase::B || phase == Phase::C;
    shapeX = right ? ext(shapeX) + stepX : ext(shapeX) - stepX;
    shapeY = down ? ext(shapeY) + stepY : ext(shapeY) - stepY;
  };

  // Entry.
  s.ClearScreen();
  if (stage.KeyPressed()) return;
  // Speed choice: runs only until the speeds are valid, once per program run.
  while (stepX == stepY || stepY == 0 || stepX == 0) {
    const float yBase = Floor(s.Rnd() * 6);
    stepY = yBase + Floor(s.Rnd() * speedRange);
    const float xBase = Floor(s.Rnd() * 6);
    stepX = xBase + Floor(s.Rnd() * Floor(ext(speedRange) - ext(speedRange) / 2));
  }
  placeShape();

  Phase phase = Phase::A;
  for (;;) {
    phaseCount = ext(phaseCount) + 1;
    while (phaseHolds(phase)) {
      if (stage.KeyPressed()) return;
      drawCopy();
      shapeColour = ext(shapeColour) + 1;
      if (shapeColour > 15) shapeColour = 0;
      move(phase);
    }
    if (phaseCount > 40) {
      // Restart: a new shape of the other kind, the same speeds.
      if (stage.KeyPressed()) return;
      s.ClearScreen();
      restartCount = ext(restartCount) + 1;
      placeShape();
      phase = Phase::A;
    } else {
      phase = nextPhase(phase);
    }
  }
}

}  // namespace vgademo
