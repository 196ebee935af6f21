// Effect 11: bursts of line pairs from two anchors, grouped between clears,
// and the end points that repeat while the clock stands still.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/run_binary.h"
#include "support/test_platform.h"

namespace vgademo::testing {
namespace {

// The cells as a line pair was drawn.
struct Pair {
  float endX, endY, anchorAX, anchorAY, anchorBX, anchorBY, rayColour;
  bool EndsBurst() const { return endX == 320 || endX == 321; }
  bool SameAnchors(const Pair& o) const {
    return anchorAX == o.anchorAX && anchorAY == o.anchorAY && anchorBX == o.anchorBX && anchorBY == o.anchorBY;
  }
};

// Records a pair at its second line, and the burst count at every clear; the
// clock moves on by `tick` hundredths after every `tickEvery` pairs.
struct Recorder {
  std::vector<Pair> pairs;
  std::vector<std::pair<std::size_t, float>> clears;  // pairs drawn before it, burstCount
  int lines = 0;

  void Attach(TestRun& run, std::size_t tickEvery, std::int32_t tick) {
    run.platform.onRequest = [this, &run, tickEvery, tick](const Screen&, Request request, std::uint32_t) {
      const Cells& c = run.program.stage.cells;
      if (request == Request::ClearScreen) clears.emplace_back(pairs.size(), c.cellL);
      if (request != Request::Line || ++lines % 2 != 0) return;
      pairs.push_back({c.cellN, c.cellM, c.cellR, c.cellZ, c.cellU, c.cellAA, c.cellF});
      if (pairs.size() % tickEvery == 0) run.platform.hundredths += tick;
    };
  }
};

TEST(PairedFans, EndPointsRepeatEvery128PairsWhileTheClockStandsStill) {
  TestRun run;
  // At 12:00:00.03 with the generator fresh, no end point of the first
  // burst's set has x 320 or 321: the burst goes on while the clock stands.
  run.platform.hundredths = 4320003;
  Recorder recorder;
  // The clock stands still for 300 pairs, then ticks once. Near noon the
  // reseed sees only steps of 1/32 s, so a tick of one hundredth may not
  // change the set; a tick of the system timer (about 6) does.
  recorder.Attach(run, 300, 6);
  run.platform.maxPolls = 428;
  run.RunEffect(Effect::PairedFans);
  const std::vector<Pair>& pairs = recorder.pairs;
  ASSERT_EQ(pairs.size(), 427u);
  for (std::size_t i = 0; i < 300; ++i) ASSERT_TRUE(pairs[i].SameAnchors(pairs[0]) && !pairs[i].EndsBurst()) << i;

  std::set<std::pair<float, float>> firstSet;
  for (std::size_t i = 0; i < 128; ++i) firstSet.emplace(pairs[i].endX, pairs[i].endY);
  EXPECT_EQ(firstSet.size(), 128u);
  for (std::size_t i = 128; i < 300; ++i) {
    ASSERT_EQ(pairs[i].endX, pairs[i - 128].endX) << i;
    ASSERT_EQ(pairs[i].endY, pairs[i - 128].endY) << i;
  }
  // The next clock reading brings a new set.
  int fresh = 0;
  for (std::size_t i = 300; i < pairs.size(); ++i) fresh += firstSet.count({pairs[i].endX, pairs[i].endY}) == 0;
  EXPECT_GT(fresh, 120);
}

TEST(PairedFans, EachGroupClearsOnceAndHoldsBurstCountBursts) {
  TestRun run;
  Recorder recorder;
  recorder.Attach(run, 1, 6);
  run.platform.maxPolls = 20000;
  run.RunEffect(Effect::PairedFans);
  const std::vector<Pair>& pairs = recorder.pairs;
  const auto& clears = recorder.clears;

  // The entry selects the mode; the group start is the only clear.
  ASSERT_GE(run.platform.requests.size(), 2u);
  EXPECT_EQ(run.platform.requests[0].request, Request::SetScreenMode);
  EXPECT_EQ(run.platform.requests[1].request, Request::ClearScreen);
  EXPECT_EQ(run.platform.Count(Request::ClearScreen), clears.size());

  std::set<float> countsSeen;
  for (std::size_t g = 0; g + 1 < clears.size(); ++g) {
    int bursts = 0;
    for (std::size_t i = clears[g].first; i < clears[g + 1].first; ++i) bursts += pairs[i].EndsBurst();
    EXPECT_EQ(bursts, clears[g].second) << "group " << g;
    // A group ends with the pair that ends its last burst.
    EXPECT_TRUE(pairs[clears[g + 1].first - 1].EndsBurst()) << "group " << g;
    countsSeen.insert(clears[g].second);
  }
  EXPECT_EQ(countsSeen, (std::set<float>{1, 2, 3, 4}));

  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const Pair& p = pairs[i];
    ASSERT_TRUE(p.endX >= 1 && p.endX <= 639 && p.endY >= 1 && p.endY <= 479) << i;
    ASSERT_TRUE(p.anchorAX >= 1 && p.anchorAX <= 639 && p.anchorBX >= 1 && p.anchorBX <= 639) << i;
    ASSERT_TRUE(p.anchorAY >= 1 && p.anchorAY <= 479 && p.anchorBY >= 1 && p.anchorBY <= 479) << i;
    ASSERT_TRUE(p.rayColour >= 1 && p.rayColour <= 15) << i;
    // Within a burst the anchors and the colour stay.
    if (i > 0 && !pairs[i - 1].EndsBurst()) {
      ASSERT_TRUE(p.SameAnchors(pairs[i - 1]) && p.rayColour == pairs[i - 1].rayColour) << i;
    }
  }
}

TEST(PairedFans, ReachedByTenKeysInTheBinary) {
  std::string keys;
  for (int poll = 1; poll <= 10; ++poll) keys += (poll > 1 ? "," : "") + std::to_string(poll) + ":f5";
  const BinaryResult result = RunVgademo({"--headless", "--keys", keys, "--max-polls", "11", "--report"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReportNumber(result.out, "effect"), 11);
  struct Range {
    const char* cell;
    double low, high;
  };
  // Everything the first pair's poll can see was drawn by effect 11.
  for (const Range r : {Range{"cellL", 1, 4}, {"cellF", 1, 15}, {"cellN", 1, 639}, {"cellM", 1, 479}, {"cellR", 1, 639},
                        {"cellZ", 1, 479}, {"cellU", 1, 639}, {"cellAA", 1, 479}}) {
    const double v = ReportNumber(result.out, r.cell).value_or(-1);
    EXPECT_TRUE(v >= r.low && v <= r.high && v == static_cast<int>(v)) << r.cell << " " << v;
  }
}

}  // namespace
}  // namespace vgademo::testing
