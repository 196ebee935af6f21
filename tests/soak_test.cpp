// Long runs through every effect: nothing may grow, fault or stop polling.
// Under the sanitizer build this is the soak that checks memory and
// undefined behaviour over millions of drawing requests.
#include <gtest/gtest.h>

#include "support/run_binary.h"

namespace vgademo::testing {
namespace {

TEST(Soak, TwoMillionPollsThroughEveryEffectWithKeysAndAMovingClock) {
  // A key every few thousand polls, of every kind, so each effect is entered
  // many times and left at many different points of its drawing.
  const char* names[] = {"a", "space", "f1", "up", "enter", "7", "pgdn", "tab", "del", "f12", "z", "backspace", "home"};
  std::string keys;
  std::uint64_t poll = 0;
  for (int i = 0; poll < 2'000'000; ++i) {
    poll += 1500 + static_cast<std::uint64_t>(i * 7919 % 3000);
    keys += (keys.empty() ? "" : ",") + std::to_string(poll) + ":" + names[i % std::size(names)];
  }
  const BinaryResult result = RunVgademo({"--headless", "--keys", keys, "--max-polls", "2000000", "--polls-per-hundredth",
                                          "17", "--time", "23:55:00.00", "--report"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReportNumber(result.out, "polls"), 2'000'000);
  EXPECT_NE(result.out.find("\"end\": \"max-polls\""), std::string::npos);
}

}  // namespace
}  // namespace vgademo::testing
