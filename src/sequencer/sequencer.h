#pragma once
// Start-up, the cycle of twelve effects, and the end of the run.
#include <cstdint>
#include <optional>
#include <string_view>

#include "sequencer/program.h"
#include "services/fault.h"
#include "services/platform.h"

namespace vgademo {

// The effects by their number in the cycle.
enum class Effect : std::uint8_t {
  BouncingShapes = 1,
  CentreFans,
  FourFans,
  SpecksAndWanderer,
  CircleTrails,
  ShrinkingWindow,
  DiagonalSquares,
  RingRipples,
  ClosingSquares,
  SlidingLines,
  PairedFans,
  RingsAndSweeps,
};
inline constexpr int kEffectCount = static_cast<int>(Effect::RingsAndSweeps);

// The effect's name as the window's title and the README give it.
std::string_view EffectName(Effect effect);

// How a run ended, for the exit status and the report.
struct RunOutcome {
  EndReason reason;
  int status;
  std::optional<Fault> fault;
};

// One effect's entry with its own variables: runs until a poll finds a key.
void RunEffect(Program& program, Effect effect);

// Clears the screen, selects the mode, reseeds, draws speedRange, sets
// effectNumber to 1 and runs effect 1, which returns only with a key.
void StartProgram(Program& program);
// Acts on lastKey: Escape ends the run; any other key starts the next effect
// of the cycle, 12 wrapping to 1 through the whole start sequence.
void DispatchNextEffect(Program& program);

// The whole run: the start sequence, then dispatch after dispatch until the
// run ends by Escape, a fault or the platform. The platform has shown any
// fault and is back in its start mode when this returns.
RunOutcome RunProgram(Program& program, Platform& platform);

}  // namespace vgademo
