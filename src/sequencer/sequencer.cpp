#include "sequencer/sequencer.h"

#include <array>

namespace vgademo {
namespace {

using EffectEntry = void (*)(Program&);

// The cycle; entry 1 goes through the start sequence, which runs effect 1.
constexpr std::array<EffectEntry, 12> kEffectTable = {
    StartProgram,      RunCentreFans,     RunFourFans,        RunSpecksAndWanderer, RunCircleTrails, RunShrinkingWindow,
    RunDiagonalSquares, RunRingRipples, RunClosingSquares, RunSlidingLines,   RunPairedFans,   RunRingsAndSweeps,
};

constexpr char kEscape = 27;

}  // namespace

void StartProgram(Program& program) {
  Services& s = program.services;
  s.ClearScreen();
  s.SetScreenMode();
  s.Randomize(s.Timer());
  program.speedRange = Floor(s.Rnd() * 99) + 1;
  program.effectNumber = 1;
  RunBouncingShapes(program);
}

void DispatchNextEffect(Program& program) {
  if (program.lastKey == std::string(1, kEscape)) program.services.Terminate();
  program.effectNumber = program.effectNumber + 1;
  if (program.effectNumber > 12) program.effectNumber = 1;
  kEffectTable[static_cast<std::size_t>(RoundToInt(program.effectNumber) - 1)](program);
}

RunOutcome RunProgram(Program& program, Platform& platform) {
  RunOutcome outcome{EndReason::Escape, 0, std::nullopt};
  try {
    // Every effect returns only when a poll found a key, so the run is the
    // start sequence followed by one dispatch per key.
    StartProgram(program);
    for (;;) DispatchNextEffect(program);
  } catch (const RunEnded& ended) {
    outcome = {ended.reason, ended.status, std::nullopt};
  } catch (const FaultRaised& raised) {
    outcome = {EndReason::Fault, 1, raised.fault};
  }
  // Shown outside the handler, so that a platform may still end the run
  // (a window closed while the fault screen waits) the usual way.
  if (outcome.fault) {
    try {
      platform.ShowFault(program.services.screen(), FaultMessage(*outcome.fault));
    } catch (const RunEnded&) {
    }
  }
  platform.RestoreStartMode();
  return outcome;
}

}  // namespace vgademo
