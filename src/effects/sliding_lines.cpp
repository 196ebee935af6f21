// Effect 10: two families of lines whose ends slide in opposite directions,
// so each family turns like a bow tie about a fixed middle point; now and
// then a cycle starts with black lines from the centre that wipe the picture.
#include "effects/sliding_lines.h"

#include "effects/stage.h"

namespace vgademo {
namespace {

// Four sweeps of black lines from the centre to the border, spaced by hStep.
// Never polls. wipeEnd is left where the last sweep stopped (0 or -2), and
// effect 1 may later take that as its first colour.
void CentreWipe(Services& s, float& wipeEnd, const float hStep) {
  for (wipeEnd = 1; wipeEnd <= 480; wipeEnd = ext(wipeEnd) + hStep) s.DrawLine(320, 240, 1, wipeEnd, 0);
  for (wipeEnd = 1; wipeEnd <= 640; wipeEnd = ext(wipeEnd) + hStep) s.DrawLine(320, 240, wipeEnd, 480, 0);
  for (wipeEnd = 480; wipeEnd >= 1; wipeEnd = ext(wipeEnd) - hStep) s.DrawLine(320, 240, 640, wipeEnd, 0);
  for (wipeEnd = 640; wipeEnd >= 1; wipeEnd = ext(wipeEnd) - hStep) s.DrawLine(320, 240, wipeEnd, 1, 0);
}

}  // namespace

void RunSlidingLines(Stage& stage, SlidingLinesOwn& own) {
  Services& s = stage.services;
  float& hStartX = stage.cells.cellP;
  float& hStartY = stage.cells.cellQ;
  float& hEndX = stage.cells.cellR;
  float& hEndY = stage.cells.cellZ;
  float& hStep = own.hStep;
  float& hColour = stage.cells.cellV;
  float& vStartX = stage.cells.cellS;
  float& vStartY = stage.cells.cellT;
  float& vEndX = stage.cells.cellU;
  float& vEndY = stage.cells.cellAA;
  float& vStep = own.vStep;
  float& vColour = stage.cells.cellW;
  float& wipeEnd = stage.cells.cellE;

  // Entry.
  s.ClearScreen();
  s.SetScreenMode();

  for (;;) {
    s.Randomize(s.Timer());
    hStartX = Floor(s.Rnd() * 639) + 1;
    hStartY = Floor(s.Rnd() * 479) + 1;
    hEndX = Floor(s.Rnd() * 639) + 1;
    hEndY = Floor(s.Rnd() * 479) + 1;
    hStep = Floor(s.Rnd() * 5) + 2;
    hColour = Floor(s.Rnd() * 16);
    vStartX = Floor(s.Rnd() * 639) + 1;
    vStartY = Floor(s.Rnd() * 479) + 1;
    vEndX = Floor(s.Rnd() * 639) + 1;
    vEndY = Floor(s.Rnd() * 479) + 1;
    vStep = Floor(s.Rnd() * 5) + 2;
    vColour = Floor(s.Rnd() * 16);

    if (hColour == 0 && vColour < 5) CentreWipe(s, wipeEnd, hStep);

    // A cycle whose families draw nothing polls nothing either.
    while (hStartX < 640 && hEndX > 1) {
      if (stage.KeyPressed()) return;
      s.DrawLine(hStartX, hStartY, hEndX, hEndY, RoundToInt(hColour));
      hStartX = ext(hStartX) + hStep;
      hEndX = ext(hEndX) - hStep;
    }
    while (vStartY < 480 && vEndY > 1) {
      if (stage.KeyPressed()) return;
      s.DrawLine(vStartX, vStartY, vEndX, vEndY, RoundToInt(vColour));
      vStartY = ext(vStartY) + vStep;
      vEndY = ext(vEndY) - vStep;
    }
  }
}

}  // namespace vgademo
