// Effect 8: rings grow a tenth at a time about one centre until the next would
// meet an edge, then are drawn again in black while as many rings grow about a
// second centre.
#include "effects/ring_ripples.h"

#include "effects/stage.h"

namespace vgademo {

void RunRingRipples(Stage& stage, RingRipplesOwn& own) {
  Services& s = stage.services;
  float& ringX1 = stage.cells.cellP;
  float& ringY1 = stage.cells.cellQ;
  float& ringRadius1 = stage.cells.cellR;
  float& ringX2 = stage.cells.cellS;
  float& ringY2 = stage.cells.cellT;
  float& ringRadius2 = stage.cells.cellU;
  float& ringColour1 = stage.cells.cellV;
  float& ringColour2 = stage.cells.cellW;
  float& startRadius1 = own.startRadius1;
  float& ringCycleCount = own.ringCycleCount;

  // Only the first centre and radius are tested: the second rings follow the
  // first ones' count, wherever their centre lies.
  const auto boundsHold = [&] {
    return ext(ringX1) + ringRadius1 < 640 && ext(ringY1) + ringRadius1 < 480 && ext(ringX1) - ringRadius1 > 1 &&
           ext(ringY1) - ringRadius1 > 1;
  };
  // A tenth larger, rounded to a single only once the sum is formed.
  const auto grow = [](float& radius) { radius = ext(radius) / 10 + radius; };

  // Entry.
  s.ClearScreen();
  s.SetScreenMode();

  for (;;) {
    s.Randomize(s.Timer());
    ringX1 = Floor(s.Rnd() * 639) + 1;
    ringY1 = Floor(s.Rnd() * 479) + 1;
    ringRadius1 = Floor(s.Rnd() * 5) + 1;
    ringX2 = Floor(s.Rnd() * 639) + 1;
    ringY2 = Floor(s.Rnd() * 479) + 1;
    ringRadius2 = Floor(s.Rnd() * 5) + 1;
    ringColour1 = Floor(s.Rnd() * 15) + 1;
    ringColour2 = Floor(s.Rnd() * 15) + 1;
    startRadius1 = ringRadius1;

    ringCycleCount = ringCycleCount + 1;
    if (ringCycleCount == 40) {
      s.ClearScreen();
      ringCycleCount = 0;
    }

    // Growing.
    while (boundsHold()) {
      if (stage.KeyPressed()) return;
      s.DrawCircle(ringX1, ringY1, ringRadius1, RoundToInt(ringColour1));
      grow(ringRadius1);
    }

    // Erasing: the same radii again from the start, so the test passes exactly
    // as often as it did while growing and each black ring covers its ring.
    ringRadius1 = startRadius1;
    while (boundsHold()) {
      if (stage.KeyPressed()) return;
      s.DrawCircle(ringX2, ringY2, ringRadius2, RoundToInt(ringColour2));
      grow(ringRadius2);
      s.DrawCircle(ringX1, ringY1, ringRadius1, 0);
      grow(ringRadius1);
    }
  }
}

}  // namespace vgademo
