// Effect 6: 399 random lines, then 399 random circles, and so on for ever;
// every phase opens by moving the four edges of a black window inwards and
// painting it over the picture, until the window closes up and the screen
// starts again.
#include "effects/shrinking_window.h"

#include "effects/stage.h"

namespace vgademo {
namespace {

// Opens a phase. Never polls: the fill always runs to its end.
void WindowStep(Stage& stage, ShrinkingWindowOwn& own) {
  Services& s = stage.services;
  float& phasePassCount = own.phasePassCount;
  float& windowTop = own.windowTop;
  float& windowBottom = own.windowBottom;
  float& windowLeft = own.windowLeft;
  float& windowRight = own.windowRight;
  float& topStep = own.topStep;
  float& bottomStep = stage.cells.cellI;
  float& leftStep = own.leftStep;
  float& rightStep = own.rightStep;
  // Left at windowRight + 1 after a fill, for whichever effect reads cellE next.
  float& fillX = stage.cells.cellE;

  phasePassCount = 0;
  s.Randomize(s.Timer());
  topStep = Floor(s.Rnd() * 150) + 1;
  bottomStep = Floor(s.Rnd() * 150) + 1;
  leftStep = Floor(s.Rnd() * 150) + 1;
  rightStep = Floor(s.Rnd() * 150) + 1;
  windowTop = ext(windowTop) + topStep;
  windowBottom = ext(windowBottom) - bottomStep;
  windowLeft = ext(windowLeft) + leftStep;
  windowRight = ext(windowRight) - rightStep;

  if (windowTop > windowBottom || windowLeft > windowRight) {
    // Closed: the phase starts on a cleared screen, with no fill.
    s.ClearScreen();
    windowRight = 640;
    windowLeft = 0;
    windowTop = 0;
    windowBottom = 480;
    return;
  }
  // Equal edges still make an open window: one row or one column.
  const float fillEnd = windowRight;
  for (fillX = windowLeft; fillX <= fillEnd; fillX = ext(fillX) + 1) {
    s.DrawLine(fillX, windowTop, fillX, windowBottom, 0);
  }
}

}  // namespace

void RunShrinkingWindow(Stage& stage, ShrinkingWindowOwn& own) {
  Services& s = stage.services;
  float& phasePassCount = own.phasePassCount;
  float& windowBottom = own.windowBottom;
  float& windowRight = own.windowRight;
  float& lineX1 = stage.cells.cellA;
  float& lineY1 = stage.cells.cellB;
  float& lineX2 = own.lineX2;
  float& lineY2 = own.lineY2;
  // Not set at entry: the first line steps on from the colour effect 5 left.
  float& drawColour = stage.cells.cellF;
  float& pauseCount = stage.cells.cellO;
  float& circleX = stage.cells.cellJ;
  float& circleY = stage.cells.cellK;
  float& circleRadius = stage.cells.cellC;

  // Entry. The top and left edges go on from the last run of this effect.
  s.ClearScreen();
  s.SetScreenMode();
  windowBottom = 480;
  windowRight = 640;
  WindowStep(stage, own);

  for (;;) {
    // Line phase: passes 1..399 draw, pass 400 opens the circle phase.
    for (;;) {
      if (stage.KeyPressed()) return;
      s.Randomize(s.Timer());
      phasePassCount = ext(phasePassCount) + 1;
      if (phasePassCount == 400) {
        WindowStep(stage, own);
        break;
      }
      lineX1 = Floor(s.Rnd() * 640) + 1;
      lineX2 = Floor(s.Rnd() * 640) + 1;
      lineY1 = Floor(s.Rnd() * 480) + 1;
      lineY2 = Floor(s.Rnd() * 480) + 1;
      drawColour = ext(drawColour) + 1;
      if (drawColour > 15) drawColour = 0;
      // The only brake on the drawing: 30 empty turns before every line.
      for (pauseCount = 1; pauseCount <= 30; pauseCount = ext(pauseCount) + 1) s.PauseTurn();
      s.DrawLine(lineX1, lineY1, lineX2, lineY2, RoundToInt(drawColour));
    }

    // Circle phase: passes 1..399 draw, pass 400 opens the next line phase.
    for (;;) {
      if (stage.KeyPressed()) return;
      s.Randomize(s.Timer());
      phasePassCount = ext(phasePassCount) + 1;
      if (phasePassCount == 400) {
        WindowStep(stage, own);
        break;
      }
      circleX = Floor(s.Rnd() * 640) + 1;
      circleY = Floor(s.Rnd() * 480) + 1;
      drawColour = Floor(s.Rnd() * 15) + 1;
      circleRadius = Floor(s.Rnd() * 100) + 1;
      s.DrawCircle(circleX, circleY, circleRadius, RoundToInt(drawColour));
    }
  }
}

}  // namespace vgademo
