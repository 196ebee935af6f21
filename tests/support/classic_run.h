#pragma once
// The classic time a headless run takes, as a recording of it counts it.
#include <memory>

#include "platform/headless/headless_platform.h"
#include "sequencer/sequencer.h"
#include "support/stand_in_platforms.h"

namespace vgademo::testing {

inline double ClassicMicrosOf(const HeadlessOptions& options) {
  HeadlessPlatform headless(options);
  ClassicClock clock(headless);
  auto services = std::make_unique<Services>(clock);
  auto program = std::make_unique<Program>(*services);
  RunProgram(*program, clock);
  return clock.micros;
}

}  // namespace vgademo::testing
