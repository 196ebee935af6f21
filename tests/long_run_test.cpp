// Runs far longer than a viewer's: virtual days through every effect, and
// floods of keys, with nothing growing and every invariant kept.
#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "sequencer/sequencer.h"
#include "support/sanitizers.h"

namespace vgademo {
namespace {

using testing::kSanitized;

constexpr std::uint64_t kPollsPerDay = 24ull * 60 * 60 * 100;  // one hundredth a poll

TEST(LongRun, VirtualDaysAcrossMidnightKeepEveryEffectSound) {
  // Three days from just before midnight, a key of changing kind every
  // 40 000 to 90 000 polls: every effect is entered over and over at every
  // hour of the clock. Under the sanitizers one day keeps the run short.
  const std::uint64_t days = kSanitized ? 1 : 3;
  HeadlessOptions options;
  options.startHundredths = kPollsPerDay - 6000;  // 23:59:00.00
  options.pollsPerHundredth = 1;
  options.maxPolls = days * kPollsPerDay;
  const KeyEntry kinds[] = {{'a', 0}, {0, 59}, {0, 72}, {' ', 0}, {13, 0}, {0, 134}};
  std::uint64_t poll = 0;
  for (int i = 0; poll < *options.maxPolls; ++i) {
    poll += 40000 + static_cast<std::uint64_t>(i * 7919 % 50000);
    options.keys.push_back({poll, kinds[i % std::size(kinds)]});
  }
  const std::size_t keyCount = options.keys.size();

  HeadlessPlatform platform(options);
  Services services(platform);
  Program program(services);
  const RunOutcome outcome = RunProgram(program, platform);

  EXPECT_EQ(outcome.reason, EndReason::MaxPolls);
  EXPECT_EQ(services.pollsMade(), days * kPollsPerDay);
  // The clock went round: it reads 23:59:00.00 again after whole days.
  EXPECT_EQ(platform.TimeOfDayHundredths(), kPollsPerDay - 6000);
  EXPECT_GE(program.effectNumber, 1);
  EXPECT_LE(program.effectNumber, 12);
  // Every key moved the cycle on: the effect number counts them modulo 12.
  const std::size_t keysTaken = keyCount - 1;  // the last lies beyond the end
  EXPECT_EQ(program.effectNumber, static_cast<float>(keysTaken % 12 + 1));
  EXPECT_GT(program.bouncingShapes.restartCount, 0);
  for (const std::uint8_t p : services.screen().pixels) ASSERT_LE(p, 15);
}

TEST(LongRun, AMillionKeysAtOnePollLeaveFifteenWaiting) {
  HeadlessOptions options;
  options.keys.assign(1'000'000, ScriptedKey{1, KeyEntry{'k', 0}});
  options.maxPolls = 40;
  HeadlessPlatform platform(options);
  Services services(platform);
  Program program(services);
  RunProgram(program, platform);
  // The first poll took one of fifteen; each effect since took one at its
  // first poll, and the rest of the million never entered.
  EXPECT_EQ(program.effectNumber, 4);  // fifteen moves on from effect 1
  EXPECT_EQ(services.pollsMade(), 40u);
}

}  // namespace
}  // namespace vgademo
