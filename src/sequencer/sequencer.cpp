#include "sequencer/sequencer.h"

#include <array>

#include "services/numbers.h"

// The one effect with no variables of its own, so not reached through Program.
#include "effects/diagonal_squares.h"

namespace vgademo {
namespace {

using EffectEntry = void (*)(Program&);

// The cycle, in effect order: each entry binds its effect to its own variables.
constexpr std::array<EffectEntry, kEffectCount> kEffects = {
    [](Program& p) { RunBouncingShapes(p.stage, p.bouncingShapes, p.speedRange); },
    [](Program& p) { RunCentreFans(p.stage, p.centreFans); },
    [](Program& p) { RunFourFans(p.stage, p.fourFans); },
    [](Program& p) { RunSpecksAndWanderer(p.stage, p.specksAndWanderer); },
    [](Program& p) { RunCircleTrails(p.stage, p.circleTrails); },
    [](Program& p) { RunShrinkingWindow(p.stage, p.shrinkingWindow); },
    [](Program& p) { RunDiagonalSquares(p.stage); },
    [](Program& p) { RunRingRipples(p.stage, p.ringRipples); },
    [](Program& p) { RunClosingSquares(p.stage, p.closingSquares); },
    [](Program& p) { RunSlidingLines(p.stage, p.slidingLines); },
    [](Program& p) { RunPairedFans(p.stage, p.pairedFans); },
    [](Program& p) { RunRingsAndSweeps(p.stage, p.ringsAndSweeps); },
};

constexpr std::array<std::string_view, kEffectCount> kNames = {
    "Bouncing shapes", "Centre fans",   "Four fans",        "Specks and wanderer", "Circle trails", "Shrinking window",
    "Diagonal squares", "Ring ripples", "Closing squares", "Sliding lines",       "Paired fans",   "Rings and sweeps",
};

}  // namespace

std::string_view EffectName(Effect effect) { return kNames[static_cast<std::size_t>(effect) - 1]; }

void RunEffect(Program& program, Effect effect) { kEffects[static_cast<std::size_t>(effect) - 1](program); }

void StartProgram(Program& program) {
  Services& s = program.stage.services;
  s.ClearScreen();
  s.SetScreenMode();
  s.Randomize(s.Timer());
  program.speedRange = Floor(s.Rnd() * 99) + 1;
  program.effectNumber = 1;
  RunEffect(program, Effect::BouncingShapes);
}

void DispatchNextEffect(Program& program) {
  if (program.stage.lastKey == std::string(1, static_cast<char>(kEscapeCode))) program.stage.services.Terminate();
  program.effectNumber = program.effectNumber + 1;
  if (program.effectNumber > kEffectCount) program.effectNumber = 1;
  // Effect 1 is reached through the whole start sequence.
  const auto next = static_cast<Effect>(RoundToInt(program.effectNumber));
  if (next == Effect::BouncingShapes) {
    StartProgram(program);
  } else {
    RunEffect(program, next);
  }
}

RunOutcome RunProgram(Program& program, Platform& platform) {
  RunOutcome outcome{EndReason::Escape, 0, std::nullopt};
  try {
    if (!ExtendedPrecisionInUse()) RaiseFault(Fault::ArithmeticMode);
    // Every effect returns only when a poll found a key, so the run is the
    // start sequence followed by one dispatch per key.
    StartProgram(program);
    for (;;) DispatchNextEffect(program);
  } catch (const RunEnded& ended) {
    outcome = {ended.reason, ended.status, std::nullopt};
  } catch (const FaultRaised& raised) {
    outcome = {EndReason::Fault, kFaultStatus, raised.fault};
  }
  // Shown outside the handler, so that a platform may end the run while the
  // fault screen waits as it ends any other. The run still counts as ended by
  // its fault; an ending with a failure status of its own (a signal's
  // 128 + n) gives that status, a quiet one (the window closed) keeps 1.
  if (outcome.fault) {
    try {
      platform.ShowFault(program.stage.services.screen(), FaultMessage(*outcome.fault));
    } catch (const RunEnded& ended) {
      if (ended.status != 0) outcome.status = ended.status;
    }
  }
  platform.RestoreStartMode();
  return outcome;
}

}  // namespace vgademo
