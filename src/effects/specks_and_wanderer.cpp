// Effect 4: single specks of random colour, one per pass; after every 200 a
// point wanders diagonally to a screen edge, shown in white and blacked out
// at once at every step, cutting a thin black trail through the specks.
#include "effects/specks_and_wanderer.h"

#include "effects/stage.h"

namespace vgademo {
namespace {

struct Move {
  int x, y;
};
// By heading 1..4; y grows downwards.
constexpr Move kHeadingMoves[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

}  // namespace

void RunSpecksAndWanderer(Stage& stage, SpecksAndWandererOwn& own) {
  Services& s = stage.services;
  float& speckCount = own.speckCount;
  float& speckX = stage.cells.cellJ;
  float& speckY = stage.cells.cellK;
  float& speckColour = stage.cells.cellF;
  float& wandererX = own.wandererX;
  float& wandererY = own.wandererY;
  float& wandererHeading = own.wandererHeading;
  float& wandererPause = stage.cells.cellL;

  // Entry. Effect 3, which always runs just before, may have left red shades.
  s.ResetPalette();
  s.ClearScreen();
  s.SetScreenMode();

  for (;;) {
    if (stage.KeyPressed()) return;
    s.Randomize(s.Timer());
    speckCount = ext(speckCount) + 1;
    speckX = Floor(s.Rnd() * 640) + 1;
    speckY = Floor(s.Rnd() * 480) + 1;
    speckColour = Floor(s.Rnd() * 15) + 1;
    s.PlotPixel(speckX, speckY, RoundToInt(speckColour));

    if (speckCount == 200) {
      // The wanderer: drawn on from the speck's sequence, not reseeded, and
      // never polled, so a key waits until it reaches an edge.
      speckCount = 0;
      wandererX = Floor(s.Rnd() * 640) + 1;
      wandererY = Floor(s.Rnd() * 480) + 1;
      wandererHeading = Floor(s.Rnd() * 4) + 1;
      const Move move = kHeadingMoves[RoundToInt(wandererHeading) - 1];
      while (wandererX < 640 && wandererX > 1 && wandererY < 480 && wandererY > 1) {
        s.PlotPixel(wandererX, wandererY);
        for (wandererPause = 1; wandererPause <= 5; wandererPause = ext(wandererPause) + 1) s.PauseTurn();
        s.PlotPixel(wandererX, wandererY, 0);
        wandererX = ext(wandererX) + move.x;
        wandererY = ext(wandererY) + move.y;
      }
    }
  }
}

}  // namespace vgademo
