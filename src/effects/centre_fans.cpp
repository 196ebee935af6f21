// Effect 2: fan after fan of lines through the screen centre. The x ends of
// each line slide towards and past each other while the y ends slide apart,
// so the fan turns about the centre until a line would reach the border.
#include "effects/centre_fans.h"

#include "effects/stage.h"

namespace vgademo {

void RunCentreFans(Stage& stage, CentreFansOwn& own) {
  Services& s = stage.services;
  float& halfWidth = own.halfWidth;
  float& halfHeight = own.halfHeight;
  // Left in cellC for effect 3, whose first-pass erase takes it as spacing.
  float& slideX = stage.cells.cellC;
  float& slideY = stage.cells.cellD;
  float& fanLineColour = stage.cells.cellF;
  float& endOneX = own.endOneX;
  float& endOneY = own.endOneY;
  float& endTwoX = own.endTwoX;
  float& endTwoY = own.endTwoY;

  // Entry.
  s.ClearScreen();
  s.SetScreenMode();

  for (;;) {
    s.Randomize(s.Timer());
    halfWidth = Floor(s.Rnd() * 300) + 1;
    halfHeight = Floor(s.Rnd() * 200) + 1;
    slideX = Floor(s.Rnd() * 4) + 1;
    slideY = Floor(s.Rnd() * 4) + 1;
    fanLineColour = Floor(s.Rnd() * 15) + 1;

    endOneX = 320 - halfWidth;
    endTwoX = 320 + halfWidth;
    endOneY = 240 - halfHeight;
    endTwoY = 240 + halfHeight;

    // The first line always passes, so every fan polls at least once.
    while (endOneX < 640 && endTwoX > 0 && endOneY > 0 && endTwoY < 480) {
      if (stage.KeyPressed()) return;
      s.DrawLine(endOneX, endOneY, endTwoX, endTwoY, RoundToInt(fanLineColour));
      endTwoX = ext(endTwoX) - slideX;
      endOneX = ext(endOneX) + slideX;
      endOneY = ext(endOneY) - slideY;
      endTwoY = ext(endTwoY) + slideY;
    }

    // Only a fan in attribute 7 that ran to its end clears the screen.
    if (fanLineColour == 7) s.ClearScreen();
  }
}

}  // namespace vgademo
