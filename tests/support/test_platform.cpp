/*
 * Drives a program with scripted keys and a fixed clock while recording its requests. The services
 * call the platform back after requests and polls; it ends a run by throwing RunEnded, which
 * unwinds the effect and which TestRun::Run turns into false. The seed helpers put clock and
 * generator in a known state, or replay reseeds and draws on a run of their own to predict one.
 */
#include "support/test_platform.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vgademo::testing {

void TestPlatform::AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) {
  requests.push_back({request, pixels, pollsMade});
  if (onRequest) onRequest(screen, request, pixels);
}

void TestPlatform::FillTypeAhead(TypeAhead& typeAhead) {
  // pollsMade counts finished polls, so keys under 1 are due before the first. Keys with the same
  // number keep the order they were inserted in.
  const auto [first, last] = keys.equal_range(pollsMade + 1);
  for (auto it = first; it != last; ++it) typeAhead.Push(it->second);
}

void TestPlatform::AfterPoll(std::uint64_t pollNumber) {
  pollsMade = pollNumber;
  // With maxPolls 3 the third poll is still counted, then the run ends.
  if (maxPolls && pollNumber >= *maxPolls) throw RunEnded{EndReason::MaxPolls, 0};
}

std::size_t TestPlatform::Count(Request request) const {
  return static_cast<std::size_t>(
      std::count_if(requests.begin(), requests.end(), [&](const RecordedRequest& r) { return r.request == request; }));
}

bool TestRun::RunEffect(Effect effect) {
  return Run([effect](Program& running) { vgademo::RunEffect(running, effect); });
}

bool TestRun::Run(const std::function<void(Program&)>& step) {
  // An exception of another type passes through to the test.
  try {
    step(program);
    return true;
  } catch (const RunEnded&) {
    return false;
  }
}

void Prepare(TestRun& run, ClockSeed seed) {
  run.platform.hundredths = seed.hundredths;
  run.services.generator().set_state(seed.lowByte);
}

std::optional<ClockSeed> FindSeed(std::int32_t readings, const std::function<bool(ClockSeed)>& wanted) {
  constexpr std::int32_t kNoon = 12 * 60 * 60 * 100;
  for (std::int32_t hundredths = kNoon; hundredths < kNoon + readings; ++hundredths) {
    for (std::uint32_t low = 0; low < 256; ++low) {
      if (wanted(ClockSeed{hundredths, low})) return ClockSeed{hundredths, low};
    }
  }
  return std::nullopt;
}

std::uint32_t StateAfterCycles(ClockSeed seed, int drawsPerCycle, int cycles) {
  TestRun sim;
  Prepare(sim, seed);
  for (int cycle = 0; cycle < cycles; ++cycle) {
    // The clock stands still here, so rounds differ through the low byte the draws leave.
    sim.services.Randomize(sim.services.Timer());
    for (int draw = 0; draw < drawsPerCycle; ++draw) sim.services.Rnd();
  }
  return sim.services.generator().state();
}

Fault FaultOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const FaultRaised& raised) {
    return raised.fault;
  }
  // ADD_FAILURE marks the test failed but goes on, so a value must still be returned.
  ADD_FAILURE() << "no fault raised";
  return Fault::IllegalFunctionCall;
}

}  // namespace vgademo::testing
