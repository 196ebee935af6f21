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
#include "support/pictures.h"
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

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Saved with --save-run and played with --play: the same report, the same
// picture, the same exit status. Returns the replay's path.
std::string ExpectSavedRunPlaysBack(const std::vector<std::string>& arguments, const std::string& name) {
  const std::string saved = ScratchDir() + name + ".replay", live = ScratchDir() + name + ".live.png",
                    played = ScratchDir() + name + ".played.png";
  auto args = arguments;
  args.insert(args.end(), {"--report", "--save-run", saved, "--screenshot", live});
  const BinaryResult original = RunVgademo(args);
  const BinaryResult replayed = RunVgademo({"--headless", "--play", saved, "--report", "--screenshot", played});
  EXPECT_EQ(replayed.status, original.status) << replayed.err;
  EXPECT_EQ(replayed.out, original.out);
  EXPECT_FALSE(original.out.empty());
  EXPECT_EQ(ReadBytes(played), ReadBytes(live));
  return saved;
}

// Each recorded case saved, played back, and printed as a key script that
// makes the run again: its recorded report each time.
TEST_P(Replay, SavedPlayedBackAndPrintedGivesTheSameRun) {
  const std::string saved = ExpectSavedRunPlaysBack(ReplayArguments(GetParam()), GetParam());
  const BinaryResult printed = RunVgademo({"--play", saved, "--print-keys"});
  ASSERT_EQ(printed.status, 0) << printed.err;
  std::vector<std::string> printedArgs;
  std::istringstream lines(printed.out);
  for (std::string line; std::getline(lines, line);) printedArgs.push_back(line);
  printedArgs.push_back("--report");
  const BinaryResult result = RunVgademo(printedArgs);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, ReadBytes((kReplayDir / (GetParam() + ".json")).string())) << printed.out;
}

INSTANTIATE_TEST_SUITE_P(Recorded, Replay, ::testing::ValuesIn(ReplayNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

TEST(SavedRun, AThousandKeysPlayBack) {
  // Every kind of key, bursts that fill the type-ahead, the clock moving.
  const char* names[] = {"a", "z", "7", "space", "enter", "f1", "f12", "up", "pgdn", "del", "backspace", "tab"};
  std::string keys;
  for (int i = 0; i < 1000; ++i) {
    const int poll = 40 * (i / 20) + (i % 20 < 17 ? 1 : 2);
    keys += std::to_string(poll) + ":" + names[i % 12] + ",";
  }
  keys.pop_back();
  ExpectSavedRunPlaysBack({"--headless", "--keys", keys, "--polls-per-hundredth", "7", "--max-polls", "4000"},
                          "thousand_keys");
}

TEST(SavedRun, PlayingPartOfOneStopsAtItsPollAndGoingPastItIsRefused) {
  const std::string saved = ScratchDir() + "part.replay";
  const std::vector<std::string> live = {"--headless", "--keys", "300:a,900:b", "--polls-per-hundredth", "5",
                                         "--max-polls", "2000", "--save-run", saved};
  ASSERT_EQ(RunVgademo(live).status, 0);
  const BinaryResult part = RunVgademo({"--headless", "--play", saved, "--max-polls", "1000", "--report"});
  EXPECT_EQ(part.status, 0) << part.err;
  EXPECT_EQ(part.out, RunVgademo({"--headless", "--keys", "300:a,900:b", "--polls-per-hundredth", "5", "--max-polls",
                                  "1000", "--report"})
                          .out);
  const BinaryResult past = RunVgademo({"--headless", "--play", saved, "--max-polls", "2001", "--report"});
  EXPECT_EQ(past.status, 2);
  EXPECT_NE(past.err.find("goes past the end of replay " + saved + " at poll 2000"), std::string::npos) << past.err;
  EXPECT_TRUE(past.out.empty());
}

// A saved run renders afterwards to the recording the live run would have
// made, beginning at the effect it was started at and ending on its screen.
TEST(SavedRun, PlayedBackToARecordingGivesTheLiveRunsRecording) {
  const std::string saved = ScratchDir() + "recorded.replay", live = ScratchDir() + "recorded_live.gif",
                    played = ScratchDir() + "recorded_played.gif", shot = ScratchDir() + "recorded.png";
  ASSERT_EQ(RunVgademo({"--headless", "--start", "5", "--cycle", "2", "--polls-per-hundredth", "9", "--max-polls",
                        "6000", "--record", live, "--save-run", saved})
                .status,
            0);
  const BinaryResult result = RunVgademo({"--headless", "--play", saved, "--record", played, "--screenshot", shot});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadBytes(played), ReadBytes(live));
  const auto decoded = DecodeGif(played);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->last, ReadPng(shot));
  EXPECT_GT(decoded->delays.size(), 1u);
}

// A replay cut short is refused before the run starts: nothing is drawn,
// reported or written.
TEST(SavedRun, ACutShortReplayIsRefusedBeforeTheRun) {
  const std::string saved = ScratchDir() + "cut.replay", cut = ScratchDir() + "cut_short.replay",
                    shot = ScratchDir() + "cut.png";
  ASSERT_EQ(RunVgademo({"--headless", "--keys", "20:a,30:esc", "--save-run", saved}).status, 0);
  const std::string whole = ReadBytes(saved);
  std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() - 12);
  std::filesystem::remove(shot);
  for (const std::string& path : {cut, ScratchDir() + "no_such.replay"}) {
    const BinaryResult result = RunVgademo({"--headless", "--play", path, "--report", "--screenshot", shot});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.rfind("vgademo: replay " + path + ": ", 0), 0u) << result.err;
    EXPECT_TRUE(result.out.empty());
    EXPECT_FALSE(std::filesystem::exists(shot));
  }
}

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
