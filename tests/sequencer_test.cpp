// Start-up, the cycle of twelve, and the ends of a run.
#include <gtest/gtest.h>

#include <cfloat>

#include "sequencer/sequencer.h"
#include "services/numbers.h"
#include "support/test_platform.h"

namespace vgademo {
namespace {

using testing::Char;
using testing::Extended;
using testing::RecordedRequest;
using testing::TestRun;

TEST(Sequencer, EscapeAtTheFirstPollShowsOnlyTheClearedScreen) {
  TestRun run;
  run.platform.keys.emplace(1, Char(27));
  const RunOutcome outcome = RunProgram(run.program, run.platform);
  EXPECT_EQ(outcome.reason, EndReason::Escape);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(run.program.effectNumber, 1);
  EXPECT_EQ(run.platform.pollsMade, 1u);
  EXPECT_GE(run.platform.restores, 1);
  for (const RecordedRequest& r : run.platform.requests) {
    EXPECT_TRUE(r.request == Request::ClearScreen || r.request == Request::SetScreenMode);
  }
  for (const std::uint8_t p : run.services.screen().pixels) ASSERT_EQ(p, 0);
}

TEST(Sequencer, StartSequenceReseedsAndDrawsTheSpeedBound) {
  TestRun run;
  run.platform.hundredths = 4321099;
  run.platform.maxPolls = 1;
  RunProgram(run.program, run.platform);
  Generator expected;
  expected.Randomize(43210.99f);
  const ext draw = expected.Rnd();
  EXPECT_EQ(run.program.speedRange, Floor(draw * 99) + 1);
  EXPECT_EQ(run.services.generator().state(), expected.state());
}

TEST(Sequencer, AnyKeyAdvancesAndTheTwelfthComesBackThroughTheStart) {
  // Letters, function and cursor keys all move on alike.
  const KeyEntry keys[] = {Char('a'), Extended(59), Extended(72), Char(' '), Char('1'), Char(13),
                           Char('z'), Extended(81), Char('q'),   Char(9),   Char(8),   Extended(134)};
  constexpr std::uint64_t kPollsPerEffect = 500;
  for (std::uint64_t k = 1; k <= 12; ++k) {
    TestRun run;
    for (std::uint64_t i = 0; i < 12; ++i) run.platform.keys.emplace((i + 1) * kPollsPerEffect, keys[i]);
    run.platform.maxPolls = k * kPollsPerEffect + 1;
    // The first request after the key is the next effect's (or the start
    // sequence's) first clear; note the generator there.
    std::optional<std::uint32_t> stateAtEntry;
    run.platform.onRequest = [&](const Screen&, Request request, std::uint32_t) {
      if (!stateAtEntry && run.platform.pollsMade == k * kPollsPerEffect && request == Request::ClearScreen) {
        stateAtEntry = run.services.generator().state();
      }
    };
    const RunOutcome outcome = RunProgram(run.program, run.platform);
    EXPECT_EQ(outcome.reason, EndReason::MaxPolls);
    EXPECT_EQ(run.program.effectNumber, static_cast<float>(k % 12 + 1)) << "after key " << k;
    if (k == 12) {
      // Back to effect 1 through the whole start sequence: a new reseed from
      // the clock and a new speed bound, then effect 1 up to its first poll.
      ASSERT_TRUE(stateAtEntry);
      Generator expected;
      expected.set_state(*stateAtEntry);
      expected.Randomize(run.services.Timer());
      EXPECT_EQ(run.program.speedRange, Floor(expected.Rnd() * 99) + 1);
      EXPECT_EQ(run.services.generator().state(), expected.state());
    }
  }
}

TEST(Sequencer, AFaultIsShownAndEndsWithStatusOne) {
  TestRun run;
  run.platform.onRequest = [](const Screen&, Request, std::uint32_t) { RaiseFault(Fault::Overflow); };
  const RunOutcome outcome = RunProgram(run.program, run.platform);
  EXPECT_EQ(outcome.reason, EndReason::Fault);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.fault, Fault::Overflow);
  EXPECT_EQ(run.platform.faultsShown, std::vector<std::string>{"Overflow"});
  EXPECT_GE(run.platform.restores, 1);
}

#if !VGADEMO_SOFT_EXTENDED && LDBL_MANT_DIG == 64
// A thread whose x87 rounds to 53 bits (as Windows starts one) would compute
// other numbers: the run faults before any effect draws, and the thread
// computes as it should again once the precision is set.
TEST(Sequencer, ARunOnAThreadWithoutExtendedPrecisionFaults) {
  unsigned short word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  const unsigned short doublePrecision = static_cast<unsigned short>((word & ~0x0300) | 0x0200);
  __asm__ volatile("fldcw %0" : : "m"(doublePrecision));
  EXPECT_FALSE(ExtendedPrecisionInUse());
  TestRun run;
  int requests = 0;
  run.platform.onRequest = [&](const Screen&, Request, std::uint32_t) { ++requests; };
  const RunOutcome outcome = RunProgram(run.program, run.platform);
  UseExtendedPrecision();
  EXPECT_TRUE(ExtendedPrecisionInUse());
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.fault, Fault::ArithmeticMode);
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(run.platform.faultsShown, std::vector<std::string>{"Extended precision unavailable"});
  __asm__ volatile("fldcw %0" : : "m"(word));
}
#endif

// Ending while the fault screen waits: the run still ended by its fault; a
// signal's or a lost display's own failure status wins over 1, a quiet close
// keeps 1.
TEST(Sequencer, EndingTheFaultScreenStillEndsAsAFault) {
  const struct {
    RunEnded ending;
    int status;
  } cases[] = {
      {{EndReason::WindowClosed, 0}, 1},
      {{EndReason::Signal, 130}, 130},
      {{EndReason::DisplayLost, 3}, 3},
  };
  for (const auto& c : cases) {
    TestRun run;
    run.platform.endDuringFault = c.ending;
    run.platform.onRequest = [](const Screen&, Request, std::uint32_t) { RaiseFault(Fault::IllegalFunctionCall); };
    const RunOutcome outcome = RunProgram(run.program, run.platform);
    EXPECT_EQ(outcome.reason, EndReason::Fault);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.fault, Fault::IllegalFunctionCall);
    EXPECT_GE(run.platform.restores, 1);
  }
}

}  // namespace
}  // namespace vgademo
