// Effect 7: runs of nested square outlines whose opposite corners lie on the
// diagonal x = y; one corner stays put while the other moves along it.
#include "effects/diagonal_squares.h"

#include "effects/stage.h"

namespace vgademo {

void RunDiagonalSquares(Stage& stage) {
  Services& s = stage.services;
  float& squareColour = stage.cells.cellF;
  float& squareA = stage.cells.cellN;
  // Effect 1 takes its first colour from here, as the last pass moved it.
  float& squareB = stage.cells.cellE;
  float& growStep = stage.cells.cellC;
  float& squareMode = stage.cells.cellO;
  float& sumLimit = stage.cells.cellD;

  // Entry.
  s.ClearScreen();
  s.SetScreenMode();

  for (;;) {
    s.Randomize(s.Timer());
    squareColour = Floor(s.Rnd() * 16);
    squareA = Floor(s.Rnd() * 639) + 1;
    squareB = Floor(s.Rnd() * 100) + 1;
    growStep = Floor(s.Rnd() * 4) + 1;
    squareMode = Floor(s.Rnd() * 4) + 1;
    sumLimit = Floor(s.Rnd() * 640);

    // Modes 1 and 3 span d = squareA - squareB to s = squareA + squareB, modes
    // 2 and 4 span -d to s; modes 1 and 2 move s up, modes 3 and 4 down. Both
    // numbers take the same step, so the corner at d (or -d) never moves.
    const int mode = RoundToInt(squareMode);
    const bool fromD = mode == 1 || mode == 3;
    const auto holds = [&] {
      const ext difference = fromD ? ext(squareA) - squareB : ext(squareB) - squareA;
      return Abs(difference) > 1 && Abs(ext(squareA) + squareB) < sumLimit;
    };
    const auto moveBy = [&](ext step) {
      squareB = ext(squareB) + step;
      squareA = ext(squareA) + step;
    };

    while (holds()) {
      if (stage.KeyPressed()) return;
      const int colour = RoundToInt(squareColour);
      if (fromD) {
        s.DrawBox(ext(squareA) - squareB, ext(squareA) + squareB, ext(squareA) + squareB, ext(squareA) - squareB, colour);
      } else {
        s.DrawBox(ext(squareA) + squareB, ext(squareB) - squareA, ext(squareB) - squareA, ext(squareA) + squareB, colour);
      }
      switch (mode) {
        case 1: moveBy(growStep); break;
        case 2: moveBy(2); break;
        case 3: moveBy(-ext(growStep)); break;
        default: moveBy(-2); break;  // mode 4
      }
    }
  }
}

}  // namespace vgademo
