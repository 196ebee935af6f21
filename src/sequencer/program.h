#pragma once
// Everything a run of the program keeps: what the effects share, the
// sequencer's own state and each effect's own variables. Nothing in it is
// reset between effects.
#include "effects/bouncing_shapes.h"
#include "effects/centre_fans.h"
#include "effects/circle_trails.h"
#include "effects/closing_squares.h"
#include "effects/four_fans.h"
#include "effects/paired_fans.h"
#include "effects/ring_ripples.h"
#include "effects/rings_and_sweeps.h"
#include "effects/shrinking_window.h"
#include "effects/sliding_lines.h"
#include "effects/specks_and_wanderer.h"
#include "effects/stage.h"

namespace vgademo {

struct Program {
  explicit Program(Services& services) : stage(services) {}

  Stage stage;

  // The sequencer's state besides lastKey (in the stage, where polls put it);
  // effect 1 reads speedRange.
  float effectNumber = 0;
  float speedRange = 0;

  BouncingShapesOwn bouncingShapes;
  CentreFansOwn centreFans;
  FourFansOwn fourFans;
  SpecksAndWandererOwn specksAndWanderer;
  CircleTrailsOwn circleTrails;
  ShrinkingWindowOwn shrinkingWindow;
  RingRipplesOwn ringRipples;
  ClosingSquaresOwn closingSquares;
  SlidingLinesOwn slidingLines;
  PairedFansOwn pairedFans;
  RingsAndSweepsOwn ringsAndSweeps;
};

}  // namespace vgademo
