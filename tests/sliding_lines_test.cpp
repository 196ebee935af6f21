// Effect 10: the two sliding families, the black wipe from the centre and
// the wipe's last coordinate that later effects find in cellE.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sequencer/sequencer.h"
#include "support/run_binary.h"
#include "support/test_platform.h"

namespace vgademo::testing {
namespace {

// A cycle's twelve draws, made as the effect makes them, for a clock reading
// and the generator state the cycle starts from.
struct CycleDraws {
  float hStartX, hStartY, hEndX, hEndY, hStep, hColour;
  float vStartX, vStartY, vEndX, vEndY, vStep, vColour;
  std::uint32_t stateAfter;
};

CycleDraws DrawCycle(std::int32_t hundredths, std::uint32_t state) {
  TestPlatform platform;
  platform.hundredths = hundredths;
  Services s(platform);
  s.generator().set_state(state);
  s.Randomize(s.Timer());
  float d[12];
  const int ranges[12] = {639, 479, 639, 479, 5, 16, 639, 479, 639, 479, 5, 16};
  const int offsets[12] = {1, 1, 1, 1, 2, 0, 1, 1, 1, 1, 2, 0};
  for (int i = 0; i < 12; ++i) d[i] = Floor(s.Rnd() * ranges[i]) + offsets[i];
  return {d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11], s.generator().state()};
}

// Clock readings and generator states whose first cycle has the draws named.
constexpr ClockSeed kStart600End100Step5{4329688, 167};  // hStartX 600, hEndX 100, hStep 5
constexpr ClockSeed kFirstEndAtOne{4320000, 100};        // hEndX 1
constexpr ClockSeed kEndsFallFirst{4320000, 1};          // both end bounds fail before the start bounds
constexpr ClockSeed kSecondEndAtOne{4320007, 161};       // vEndY 1
constexpr ClockSeed kWipeStep[7] = {{}, {}, {4320007, 30}, {4320007, 124}, {4320007, 73}, {4320007, 77}, {4320007, 26}};
constexpr ClockSeed kBlackAndColourFive{4320000, 72};    // hColour 0, vColour 5
constexpr ClockSeed kColourOneAndBlack{4320003, 5};      // hColour 1, vColour 0
constexpr ClockSeed kWipeInSecondCycle{4320007, 13};     // cycle 1 draws in colours 5 and 4


// cellP and cellT as each line was drawn: the two sliding coordinates.
struct LineAt {
  float hStartX, vStartY;
  friend bool operator==(const LineAt&, const LineAt&) = default;
};

TEST(SlidingLines, EachFamilySlidesUntilItsFirstBoundFails) {
  struct Case {
    const char* name;
    ClockSeed seed;
    int hLines, vLines;  // counted by hand from the cycle's draws
  };
  for (const Case& c : {Case{"start x reaches 640 first", kStart600End100Step5, 8, 12},
                        Case{"the ends fall to 1 first", kEndsFallFirst, 26, 43},
                        Case{"hEndX 1 draws no first-family line", kFirstEndAtOne, 0, 33},
                        Case{"vEndY 1 draws no second-family line", kSecondEndAtOne, 47, 0}}) {
    SCOPED_TRACE(c.name);
    const CycleDraws d = DrawCycle(c.seed.hundredths, c.seed.lowByte);
    TestRun run;
    Prepare(run, c.seed);
    std::vector<LineAt> lines;
    run.platform.onRequest = [&](const Screen&, Request request, std::uint32_t) {
      if (request == Request::Line) lines.push_back({run.program.stage.cells.cellP, run.program.stage.cells.cellT});
    };
    // Up to the first line of the next cycle, which does not wipe.
    const CycleDraws next = DrawCycle(c.seed.hundredths, d.stateAfter);
    ASSERT_FALSE(next.hColour == 0 && next.vColour < 5);
    run.platform.maxPolls = c.hLines + c.vLines + 2;
    EXPECT_FALSE(run.RunEffect(Effect::SlidingLines));

    std::vector<LineAt> expected;
    for (int k = 0; k < c.hLines; ++k) expected.push_back({d.hStartX + k * d.hStep, d.vStartY});
    for (int j = 0; j < c.vLines; ++j) expected.push_back({d.hStartX + c.hLines * d.hStep, d.vStartY + j * d.vStep});
    expected.push_back({next.hStartX, next.vStartY});
    EXPECT_EQ(lines, expected);
  }
}

TEST(SlidingLines, TheBowTieOfTheExampleEndsAtStartX635) {
  TestRun run;
  Prepare(run, kStart600End100Step5);
  run.platform.maxPolls = 9;  // the second family's first poll
  EXPECT_FALSE(run.RunEffect(Effect::SlidingLines));
  EXPECT_EQ(run.platform.Count(Request::Line), 8u);
  EXPECT_EQ(run.program.stage.cells.cellP, 640);  // moved past 635, the last start drawn
  EXPECT_EQ(run.program.stage.cells.cellR, 60);
  EXPECT_EQ(run.platform.requests[0].request, Request::ClearScreen);
  EXPECT_EQ(run.platform.requests[1].request, Request::SetScreenMode);
}

TEST(SlidingLines, WipeOnlyWhenTheFirstColourIsBlackAndTheSecondBelowFive) {
  struct Case {
    const char* name;
    ClockSeed seed;
    std::size_t wipeLines;
  };
  for (const Case& c : {Case{"colours 0 and 4, step 2", kWipeStep[2], 1120}, Case{"colours 0 and 5", kBlackAndColourFive, 0},
                        Case{"colours 1 and 0", kColourOneAndBlack, 0}}) {
    SCOPED_TRACE(c.name);
    TestRun run;
    Prepare(run, c.seed);
    run.platform.maxPolls = 1;
    run.RunEffect(Effect::SlidingLines);
    EXPECT_EQ(run.platform.Count(Request::Line), c.wipeLines);
  }
}

TEST(SlidingLines, WipeSweepsAreSpacedByTheFirstFamilysStep) {
  struct Case {
    int hStep;
    std::vector<int> sweepLines;
    float wipeEndLeft;
  };
  for (const Case& c : {Case{2, {240, 320, 240, 320}, 0}, Case{3, {160, 214, 160, 214}, -2}, Case{4, {120, 160, 120, 160}, 0},
                        Case{5, {96, 128, 96, 128}, 0}, Case{6, {80, 107, 80, 107}, -2}}) {
    SCOPED_TRACE(c.hStep);
    const ClockSeed seed = kWipeStep[c.hStep];
    ASSERT_EQ(DrawCycle(seed.hundredths, seed.lowByte).hStep, c.hStep);
    TestRun run;
    Prepare(run, seed);
    run.program.stage.cells.cellE = 99;
    std::vector<float> ends;
    std::vector<std::uint32_t> pixels;
    run.platform.onRequest = [&](const Screen&, Request request, std::uint32_t touched) {
      if (request != Request::Line) return;
      ends.push_back(run.program.stage.cells.cellE);
      pixels.push_back(touched);
    };
    run.platform.maxPolls = 1;  // the wipe is over before the first poll
    run.RunEffect(Effect::SlidingLines);

    // A new sweep starts wherever wipeEnd does not go on by one step.
    ASSERT_FALSE(ends.empty());
    std::vector<int> sweeps{1};
    for (std::size_t i = 1; i < ends.size(); ++i) {
      const float change = ends[i] - ends[i - 1];
      if (change == c.hStep || change == -c.hStep) {
        ++sweeps.back();
      } else {
        sweeps.push_back(1);
      }
    }
    ASSERT_EQ(sweeps, c.sweepLines);
    EXPECT_EQ(ends.front(), 1);
    EXPECT_EQ(run.program.stage.cells.cellE, c.wipeEndLeft);
    // Down the left edge every line runs from x 320 to x 1: 320 pixels.
    for (int i = 0; i < c.sweepLines[0]; ++i) ASSERT_EQ(pixels[static_cast<std::size_t>(i)], 320u) << i;
  }
}

TEST(SlidingLines, WipeErasesMostOfThePictureAndDrawsNothing) {
  TestRun run;
  Prepare(run, kWipeInSecondCycle);
  const auto lit = [&] {
    int count = 0;
    for (const std::uint8_t p : run.services.screen().pixels) count += p != 0;
    return count;
  };
  // Cycle 1 draws 10 + 35 lines, a poll before each; the wipe follows.
  constexpr int kCycleOneLines = 45;
  int lines = 0;
  int litBeforeWipe = -1;
  run.platform.onRequest = [&](const Screen&, Request request, std::uint32_t) {
    if (request == Request::Line && ++lines == kCycleOneLines) litBeforeWipe = lit();
  };
  run.platform.maxPolls = kCycleOneLines + 1;
  run.RunEffect(Effect::SlidingLines);
  ASSERT_GT(litBeforeWipe, 0);
  const int litAfter = lit();
  EXPECT_LT(litAfter, litBeforeWipe / 2);
  EXPECT_GT(litAfter, 0);  // fine rays of the older lines stay near the border
  for (int y = 200; y <= 280; ++y) {
    for (int x = 280; x <= 360; ++x) ASSERT_EQ(run.services.screen().at(x, y), 0) << x << "," << y;
  }
}

TEST(SlidingLines, WipeEndReachesEffectOneThroughElevenAndTwelve) {
  TestRun run;
  Prepare(run, kWipeStep[3]);
  // One key at the first poll of effects 10, 11 and 12; effect 12 has not
  // swept yet, so cellE still holds the wipe's -2 when effect 1 starts.
  for (const std::uint64_t poll : {1, 2, 3}) run.platform.keys.emplace(poll, Char('n'));
  run.platform.maxPolls = 4;
  run.program.effectNumber = 9;
  run.Run([](Program& program) {
    for (;;) {
      program.stage.lastKey = "n";
      DispatchNextEffect(program);
    }
  });
  EXPECT_EQ(run.program.effectNumber, 1);
  EXPECT_EQ(run.program.stage.cells.cellE, -2);
}

TEST(SlidingLines, ReachedByNineKeysInTheBinary) {
  std::string keys;
  for (int poll = 1; poll <= 9; ++poll) keys += (poll > 1 ? "," : "") + std::to_string(poll) + ":k";
  const BinaryResult result = RunVgademo({"--headless", "--keys", keys, "--max-polls", "10", "--report"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReportNumber(result.out, "effect"), 10);
  // Colours and the coordinates that do not slide are as drawn.
  for (const char* cell : {"cellV", "cellW"}) {
    const double v = ReportNumber(result.out, cell).value_or(-1);
    EXPECT_TRUE(v >= 0 && v <= 15 && v == static_cast<int>(v)) << cell << " " << v;
  }
  for (const char* cell : {"cellQ", "cellZ"}) {
    const double v = ReportNumber(result.out, cell).value_or(-1);
    EXPECT_TRUE(v >= 1 && v <= 479) << cell << " " << v;
  }
  for (const char* cell : {"cellS", "cellU"}) {
    const double v = ReportNumber(result.out, cell).value_or(-1);
    EXPECT_TRUE(v >= 1 && v <= 639) << cell << " " << v;
  }
}

}  // namespace
}  // namespace vgademo::testing
