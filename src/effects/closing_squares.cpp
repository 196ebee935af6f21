// Effect 9: squares with corners (a, b) and (b, a), a rising and b falling by
// one step, so they close on a point of the diagonal and open out again.
#include "effects/closing_squares.h"

#include "effects/stage.h"

namespace vgademo {

void RunClosingSquares(Stage& stage, ClosingSquaresOwn& own) {
  Services& s = stage.services;
  float& cornerA = own.cornerA;
  float& cornerB = stage.cells.cellX;
  float& outlineColour = stage.cells.cellF;
  float& closeStep = stage.cells.cellL;
  // Plays no part here; effect 3 reads it as its pass counter.
  float& squareTally = stage.cells.cellH;

  // Entry.
  s.ClearScreen();
  s.SetScreenMode();

  for (;;) {
    s.Randomize(s.Timer());
    cornerA = Floor(s.Rnd() * 640) + 1;
    cornerB = Floor(s.Rnd() * 640) + 1;
    outlineColour = Floor(s.Rnd() * 16);
    closeStep = Floor(s.Rnd() * 4) + 2;
    squareTally = Floor(s.Rnd() * 20) + 1;

    while (cornerA < 640 && cornerB > 1) {
      if (stage.KeyPressed()) return;
      s.DrawBox(cornerA, cornerB, cornerB, cornerA, RoundToInt(outlineColour));
      cornerA = ext(cornerA) + closeStep;
      cornerB = ext(cornerB) - closeStep;
      squareTally = ext(squareTally) + closeStep;
    }
  }
}

}  // namespace vgademo
