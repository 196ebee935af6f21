// Effect 3: pass after pass of four line fans about the screen centre; every
// few passes a sweep of black lines from the centre erases the picture and
// attributes 10 to 15 either take shades of red or their default colours.
#include "effects/four_fans.h"

#include "effects/stage.h"

namespace vgademo {
namespace {

// A sweep sets spokeEnd to each position from its start by its step and goes
// on while it has not passed its bound (inclusive); the step's sign says
// which way it runs.
bool SweepGoesOn(float spokeEnd, float bound, float step) { return step < 0 ? spokeEnd >= bound : spokeEnd <= bound; }

// Runs inside a pass, before the pass draws its own values. Never polls.
void EraseSweep(Stage& stage, FourFansOwn& own) {
  Services& s = stage.services;
  float& eraseInterval = stage.cells.cellG;
  float& passesSinceErase = stage.cells.cellH;
  // Still the previous pass's spacing; in a run's first pass, effect 2's.
  const float& spokeStep = stage.cells.cellC;
  const float& fanCentreX = own.fanCentreX;
  const float& fanCentreY = own.fanCentreY;
  float& redLevel = own.redLevel;
  float& spokeEnd = stage.cells.cellE;

  passesSinceErase = 0;
  s.Randomize(s.Timer());
  eraseInterval = Floor(s.Rnd() * 10) + 1;

  // Effect 2 can leave a spacing of 1, which would make a step of 0 and a
  // sweep that never ends; such a sweep steps by 1 instead.
  float eraseStep = ext(spokeStep) - 1;
  if (eraseStep == 0) eraseStep = 1;

  for (spokeEnd = 1; SweepGoesOn(spokeEnd, 480, eraseStep); spokeEnd = ext(spokeEnd) + eraseStep) {
    s.DrawLine(fanCentreX, fanCentreY, 1, spokeEnd, 0);
  }
  for (spokeEnd = 1; SweepGoesOn(spokeEnd, 640, eraseStep); spokeEnd = ext(spokeEnd) + eraseStep) {
    s.DrawLine(fanCentreX, fanCentreY, spokeEnd, 480, 0);
  }
  for (spokeEnd = 480; SweepGoesOn(spokeEnd, 1, -eraseStep); spokeEnd = ext(spokeEnd) - eraseStep) {
    s.DrawLine(fanCentreX, fanCentreY, 640, spokeEnd, 0);
  }
  for (spokeEnd = 640; SweepGoesOn(spokeEnd, 1, -eraseStep); spokeEnd = ext(spokeEnd) - eraseStep) {
    s.DrawLine(fanCentreX, fanCentreY, spokeEnd, 1, 0);
  }

  if (spokeStep == 2) {
    // A colour value below 256 is pure red of that level.
    for (int attribute = 10; attribute <= 15; ++attribute) {
      s.Randomize(s.Timer());
      redLevel = Floor(s.Rnd() * 63) + 1;
      s.SetPalette(attribute, RoundToLong(redLevel));
    }
  } else {
    s.ResetPalette();
  }
}

}  // namespace

void RunFourFans(Stage& stage, FourFansOwn& own) {
  Services& s = stage.services;
  float& eraseInterval = stage.cells.cellG;
  // Not set at entry: effect 9 leaves its count here, and an interval already
  // passed means no erase for the whole run.
  float& passesSinceErase = stage.cells.cellH;
  float& fanColour = stage.cells.cellF;
  float& spokeStep = stage.cells.cellC;
  float& edgeInset = stage.cells.cellI;
  float& hubOffset = own.hubOffset;
  float& fanCentreX = own.fanCentreX;
  float& fanCentreY = own.fanCentreY;
  float& sideColour = own.sideColour;
  // A key leaves here the end of the spoke it kept from being drawn.
  float& spokeEnd = stage.cells.cellE;

  // Entry. The interval is drawn on from the sequence as it stands.
  s.ClearScreen();
  s.SetScreenMode();
  eraseInterval = Floor(s.Rnd() * 10) + 1;

  for (;;) {
    s.Randomize(s.Timer());
    passesSinceErase = ext(passesSinceErase) + 1;
    if (passesSinceErase == eraseInterval) EraseSweep(stage, own);

    fanColour = Floor(s.Rnd() * 15) + 1;
    spokeStep = Floor(s.Rnd() * 5) + 2;
    edgeInset = Floor(s.Rnd() * 200) + 1;
    hubOffset = Floor(s.Rnd() * 225);
    fanCentreX = 320;
    fanCentreY = 240;

    // Upper fan: never polled.
    for (spokeEnd = 1; SweepGoesOn(spokeEnd, 640, spokeStep); spokeEnd = ext(spokeEnd) + spokeStep) {
      s.DrawLine(fanCentreX, ext(fanCentreY) - hubOffset, spokeEnd, edgeInset, RoundToInt(fanColour));
    }

    s.Randomize(s.Timer());
    sideColour = Floor(s.Rnd() * 16);

    // Right fan.
    for (spokeEnd = 1; SweepGoesOn(spokeEnd, 480, spokeStep); spokeEnd = ext(spokeEnd) + spokeStep) {
      if (stage.KeyPressed()) return;
      s.DrawLine(ext(fanCentreX) + hubOffset, fanCentreY, ext(640) - edgeInset, spokeEnd, RoundToInt(sideColour));
    }
    // Lower fan.
    for (spokeEnd = 640; SweepGoesOn(spokeEnd, 1, -spokeStep); spokeEnd = ext(spokeEnd) - spokeStep) {
      if (stage.KeyPressed()) return;
      s.DrawLine(fanCentreX, ext(fanCentreY) + hubOffset, spokeEnd, ext(480) - edgeInset, RoundToInt(fanColour));
    }
    // Left fan.
    for (spokeEnd = 480; SweepGoesOn(spokeEnd, 1, -spokeStep); spokeEnd = ext(spokeEnd) - spokeStep) {
      if (stage.KeyPressed()) return;
      s.DrawLine(ext(fanCentreX) - hubOffset, fanCentreY, edgeInset, spokeEnd, RoundToInt(sideColour));
    }
  }
}

}  // namespace vgademo
