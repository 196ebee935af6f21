#pragma once
// Everything a run of the program keeps: the services, the common cells, the
// sequencer's state and each effect's own variables. Nothing in it is reset
// between effects.
#include <string>

#include "effects/cells.h"
#include "effects/bouncing_shapes.h"
#include "effects/centre_fans.h"
#include "effects/four_fans.h"
#include "effects/specks_and_wanderer.h"
#include "effects/circle_trails.h"
#include "effects/shrinking_window.h"
#include "effects/diagonal_squares.h"
#include "effects/ring_ripples.h"
#include "effects/closing_squares.h"
#include "effects/sliding_lines.h"
#include "effects/paired_fans.h"
#include "effects/rings_and_sweeps.h"
#include "services/services.h"

namespace vgademo {

struct Program {
  explicit Program(Services& services_) : services(services_) {}

  Services& services;
  Cells cells;

  // The sequencer's state; effect 1 reads speedRange.
  float effectNumber = 0;
  std::string lastKey;
  float speedRange = 0;

  BouncingShapesOwn bouncingShapes;
  CentreFansOwn centreFans;
  FourFansOwn fourFans;
  SpecksAndWandererOwn specksAndWanderer;
  CircleTrailsOwn circleTrails;
  ShrinkingWindowOwn shrinkingWindow;
  DiagonalSquaresOwn diagonalSquares;
  RingRipplesOwn ringRipples;
  ClosingSquaresOwn closingSquares;
  SlidingLinesOwn slidingLines;
  PairedFansOwn pairedFans;
  RingsAndSweepsOwn ringsAndSweeps;

  // The keyboard poll: lastKey <- PollKey(). True when a key came: the effect
  // then returns at once, and the sequencer dispatches it.
  bool KeyPressed() {
    lastKey = services.PollKey();
    return !lastKey.empty();
  }
};

}  // namespace vgademo
