// Replays recorded headless runs and compares their reports with the
// committed expected files, one run per tests/replay/NAME.args (one argument
// per line). A mismatch shows the fields that differ and writes
// NAME.actual.json beside NAME.json, to be read against what the run must show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "recorded_runs.h"
#include "support/run_binary.h"

namespace vgademo::testing {
namespace {

// The report's fields, one per line, so a diff names each one that moved.
std::vector<std::string> Fields(const std::string& report) {
  std::vector<std::string> fields;
  std::string field;
  int depth = 0;
  for (const char c : report) {
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if ((c == ',' && depth == 0) || c == '{' || c == '}') {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else if (c != '\n' && !(field.empty() && c == ' ')) {
      field += c;
    }
  }
  if (!field.empty()) fields.push_back(field);
  return fields;
}

class Replay : public ::testing::TestWithParam<std::string> {};

TEST_P(Replay, ReportMatchesTheRecordedOne) {
  const std::filesystem::path expectedPath = kReplayDir / (GetParam() + ".json");
  const std::filesystem::path actualPath = kReplayDir / (GetParam() + ".actual.json");
  std::vector<std::string> arguments = ReplayArguments(GetParam());
  arguments.push_back("--report");
  const BinaryResult result = RunVgademo(arguments);
  ASSERT_EQ(result.status, 0) << result.err;

  std::ifstream in(expectedPath);
  std::stringstream expected;
  expected << in.rdbuf();
  if (result.out == expected.str()) {
    std::filesystem::remove(actualPath);
    return;
  }
  std::ofstream(actualPath) << result.out;
  const auto want = Fields(expected.str()), got = Fields(result.out);
  std::string diff;
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "(none)", g = i < got.size() ? got[i] : "(none)";
    if (w != g) diff += "  expected " + w + "\n  actual   " + g + "\n";
  }
  ADD_FAILURE() << GetParam() << ": the report differs (actual written to " << actualPath.string() << ")\n" << diff;
}

INSTANTIATE_TEST_SUITE_P(Recorded, Replay, ::testing::ValuesIn(ReplayNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

TEST(Determinism, TheSameRunTwiceAtOnceGivesTheSameReportAndPicture) {
  // Two copies of one run side by side, against one after the other.
  const std::string a = ScratchDir() + "vgademo_par_a.png", b = ScratchDir() + "vgademo_par_b.png";
  const std::vector<std::string> common = {"--headless", "--keys", "50:a,400:b,900:f5,1500:up", "--max-polls", "20000",
                                           "--polls-per-hundredth", "13", "--report"};
  BinaryResult first, second;
  std::thread other([&] {
    auto parallelArgs = common;
    parallelArgs.insert(parallelArgs.end(), {"--screenshot", b});
    second = RunVgademo(parallelArgs);
  });
  auto args = common;
  args.insert(args.end(), {"--screenshot", a});
  first = RunVgademo(args);
  other.join();
  const BinaryResult third = RunVgademo(common);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(first.out, third.out);
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  std::stringstream pa, pb;
  pa << fa.rdbuf();
  pb << fb.rdbuf();
  EXPECT_EQ(pa.str(), pb.str());
  EXPECT_FALSE(pa.str().empty());
}

}  // namespace
}  // namespace vgademo::testing
