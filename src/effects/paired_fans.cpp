// Effect 11: bursts of line pairs from two random anchors to shared random
// end points, piled up in groups of 1 to 4 bursts on a cleared screen.
#include "effects/paired_fans.h"

#include "effects/stage.h"

namespace vgademo {
namespace {

// A new group: how many bursts it keeps together on the screen, then the
// clear that begins it.
void StartBurstGroup(Services& s, float& burstCount, float& burstIndex) {
  s.Randomize(s.Timer());
  burstCount = Floor(s.Rnd() * 4) + 1;
  burstIndex = 0;
  s.ClearScreen();
}

}  // namespace

void RunPairedFans(Stage& stage, PairedFansOwn& own) {
  Services& s = stage.services;
  float& burstCount = stage.cells.cellL;
  float& burstIndex = own.burstIndex;
  float& anchorAX = stage.cells.cellR;
  float& anchorAY = stage.cells.cellZ;
  float& anchorBX = stage.cells.cellU;
  float& anchorBY = stage.cells.cellAA;
  float& rayColour = stage.cells.cellF;
  float& endX = stage.cells.cellN;
  float& endY = stage.cells.cellM;

  // Entry: the group start clears the screen, not the entry.
  s.SetScreenMode();
  StartBurstGroup(s, burstCount, burstIndex);

  for (;;) {
    s.Randomize(s.Timer());
    endX = 0;
    endY = 0;
    anchorAX = Floor(s.Rnd() * 639) + 1;
    anchorAY = Floor(s.Rnd() * 479) + 1;
    anchorBX = Floor(s.Rnd() * 639) + 1;
    anchorBY = Floor(s.Rnd() * 479) + 1;
    rayColour = Floor(s.Rnd() * 15) + 1;

    // The reseed before every end point keeps the generator's low byte on a
    // 128-pair cycle, so while the clock stands still the end points repeat.
    // The pair that lands on x 320 or 321 is drawn and ends the burst.
    while (endX != 320 && endX != 321) {
      s.Randomize(s.Timer());
      endX = Floor(s.Rnd() * 639) + 1;
      endY = Floor(s.Rnd() * 479) + 1;
      if (stage.KeyPressed()) return;
      s.DrawLine(anchorAX, anchorAY, endX, endY, RoundToInt(rayColour));
      s.DrawLine(anchorBX, anchorBY, endX, endY, RoundToInt(rayColour));
    }

    burstIndex = ext(burstIndex) + 1;
    if (burstIndex == burstCount) StartBurstGroup(s, burstCount, burstIndex);
  }
}

}  // namespace vgademo
