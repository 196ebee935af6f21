// The whole cycle of twelve effects as a user drives it: one key at the first
// poll of every effect, twice round, then Escape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_binary.h"

namespace vgademo::testing {
namespace {

TEST(Cycle, TwoWholeCyclesByKeysThenEscape) {
  // Letters, function, cursor and editing keys all move on alike.
  const std::vector<std::string> names = {"a", "space", "f1", "up", "z", "enter", "f12", "left", "7", "tab", "del", "pgdn"};
  std::string keys;
  for (int poll = 1; poll <= 24; ++poll) {
    keys += std::to_string(poll) + ":" + names[static_cast<std::size_t>(poll - 1) % names.size()] + ",";
  }
  keys += "25:esc";

  // Every effect polls first right after the key that started it, so poll k
  // falls in effect (k - 1) mod 12 + 1; ending the run there shows it.
  for (int poll = 1; poll <= 24; ++poll) {
    const BinaryResult result = RunVgademo({"--headless", "--keys", keys, "--max-polls", std::to_string(poll), "--report"});
    ASSERT_EQ(result.status, 0) << "poll " << poll << ": " << result.err;
    EXPECT_EQ(ReportNumber(result.out, "effect"), (poll - 1) % 12 + 1) << "poll " << poll;
    EXPECT_EQ(ReportNumber(result.out, "polls"), poll);
  }

  const BinaryResult result = RunVgademo({"--headless", "--keys", keys, "--report"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("\"end\": \"escape\""), std::string::npos) << result.out;
  EXPECT_EQ(ReportNumber(result.out, "effect"), 1);  // the third round's start
  EXPECT_EQ(ReportNumber(result.out, "polls"), 25);
  EXPECT_EQ(ReportLastKey(result.out), std::vector<int>{27});
}

}  // namespace
}  // namespace vgademo::testing
