// Effect 12: rings about the screen centre and sweeps of lines from the whole
// border to it; an opening of cycling and black rings, then sixteen passes
// that pile up until the effect starts over.
#include "effects/rings_and_sweeps.h"

#include "effects/stage.h"

namespace vgademo {
namespace {

// One sweep: lines from points along the border to the centre, `step` apart,
// in five legs clockwise from the top middle. Every line is preceded by a
// poll; true when it found a key. sweepPos (cellE) is left at the border
// coordinate of the line that was not drawn, or where leg 5 stopped.
bool SweepToCentre(Stage& stage, float& sweepPos, const float step, const float colour) {
  Services& s = stage.services;
  const int c = RoundToInt(colour);
  for (sweepPos = 320; sweepPos <= 640; sweepPos = ext(sweepPos) + step) {
    if (stage.KeyPressed()) return true;
    s.DrawLine(sweepPos, 1, 320, 240, c);
  }
  for (sweepPos = 1; sweepPos <= 480; sweepPos = ext(sweepPos) + step) {
    if (stage.KeyPressed()) return true;
    s.DrawLine(640, sweepPos, 320, 240, c);
  }
  for (sweepPos = 640; sweepPos >= 1; sweepPos = ext(sweepPos) - step) {
    if (stage.KeyPressed()) return true;
    s.DrawLine(sweepPos, 480, 320, 240, c);
  }
  for (sweepPos = 480; sweepPos >= 1; sweepPos = ext(sweepPos) - step) {
    if (stage.KeyPressed()) return true;
    s.DrawLine(1, sweepPos, 320, 240, c);
  }
  // Stops short of x 320, where leg 1 began.
  for (sweepPos = 1; sweepPos <= 319; sweepPos = ext(sweepPos) + step) {
    if (stage.KeyPressed()) return true;
    s.DrawLine(sweepPos, 1, 320, 240, c);
  }
  return false;
}

}  // namespace

void RunRingsAndSweeps(Stage& stage, RingsAndSweepsOwn& own) {
  Services& s = stage.services;
  float& ringRadius = own.ringRadius;
  // Not set at entry: the coloured rings go on from what the last run left.
  float& ringColour = own.ringColour;
  float& sweepColour = own.sweepColour;
  float& radiusStep = own.radiusStep;
  float& maxRadius = own.maxRadius;
  float& sweepStep = own.sweepStep;
  float& sweepPos = stage.cells.cellE;

  // Entry.
  s.ClearScreen();
  s.SetScreenMode();

  for (;;) {
    // Opening, also where the effect starts over after its sixteenth pass.
    ringRadius = 0;
    s.ClearScreen();
    while (ringRadius != 400) {
      if (stage.KeyPressed()) return;
      ringRadius = ext(ringRadius) + 5;
      ringColour = ext(ringColour) + 1;
      if (ringColour > 16) ringColour = 1;
      s.DrawCircle(320, 240, ringRadius, RoundToInt(ringColour));
    }
    s.Randomize(s.Timer());
    ringColour = Floor(s.Rnd() * 15) + 1;
    if (SweepToCentre(stage, sweepPos, 10, ringColour)) return;
    // The same rings and a denser sweep in black.
    ringColour = 0;
    ringRadius = 0;
    while (ringRadius != 400) {
      if (stage.KeyPressed()) return;
      ringRadius = ext(ringRadius) + 5;
      s.DrawCircle(320, 240, ringRadius, RoundToInt(ringColour));
    }
    if (SweepToCentre(stage, sweepPos, 4, ringColour)) return;
    s.Randomize(s.Timer());
    sweepColour = Floor(s.Rnd() * 12) + 3;
    ringColour = 0;

    // Passes: ringColour counts them and colours their rings.
    for (;;) {
      if (stage.KeyPressed()) return;
      ringColour = ext(ringColour) + 1;
      if (ringColour > 16) break;
      sweepColour = ext(sweepColour) + 1;
      if (sweepColour > 16) sweepColour = 1;
      ringRadius = 0;
      s.Randomize(s.Timer());
      radiusStep = Floor(s.Rnd() * 10) + 1;
      maxRadius = Floor(s.Rnd() * 400) + 1;
      sweepStep = Floor(s.Rnd() * 15) + 5;
      while (ringRadius < maxRadius) {
        if (stage.KeyPressed()) return;
        ringRadius = ext(ringRadius) + radiusStep;
        s.DrawCircle(320, 240, ringRadius, RoundToInt(ringColour));
      }
      if (SweepToCentre(stage, sweepPos, sweepStep, sweepColour)) return;
    }
  }
}

}  // namespace vgademo
