// The headless command line as tests and bug reports use it.
#include <gtest/gtest.h>

#include "support/run_binary.h"

namespace vgademo::testing {
namespace {

TEST(HeadlessRun, EscapeAtTheFirstPollEndsInEffectOne) {
  const BinaryResult result = RunVgademo({"--headless", "--keys", "1:esc", "--report"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReportNumber(result.out, "effect"), 1);
  EXPECT_EQ(ReportNumber(result.out, "polls"), 1);
  EXPECT_EQ(ReportLastKey(result.out), std::vector<int>{27});
  EXPECT_NE(result.out.find("\"end\": \"escape\""), std::string::npos);
}

}  // namespace
}  // namespace vgademo::testing
