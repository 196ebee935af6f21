// Effect 9: concentric squares on the diagonal that close to a point and open
// again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "support/run_binary.h"
#include "support/test_platform.h"

namespace vgademo::testing {
namespace {

// A pass's numbers follow from the clock and the generator's low byte, which
// the reseed keeps. Each seed below was picked for the numbers noted with it.

// cornerA 1, cornerB 640, colour 12, step 2, tally 20.
constexpr ClockSeed kWholeDiagonal{4341941, 50};



TEST(ClosingSquares, PassDrawsConcentricSquaresThatCloseAndOpen) {
  // All squares of a pass share the centre (a + b) / 2 on the diagonal; the
  // half side starts at |b - a| / 2 and falls by the step, through 0 if it
  // lands there, and grows again.
  struct Case {
    const char* what;
    ClockSeed seed;
    double cornerA;
    double cornerB;
    double step;
    int colour;
    int squares;
  } const cases[] = {
      // 1..640 shrinking to 320..321, then out to 2..639.
      {"a 1, b 640", kWholeDiagonal, 1, 640, 2, 12, 320},
      // (640 - 4) / 2 squares; the 160th is the single pixel (322, 322).
      {"a 4, b 640", {4339078, 224}, 4, 640, 2, 1, 318},
      // b below a from the start: the squares only grow, 44 of them before b
      // falls to 1 or below.
      {"a 312, b 176", {4320000, 6}, 312, 176, 4, 15, 44},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRun run;
    Prepare(run, c.seed);
    // The run ends at the first poll of the next pass that draws.
    run.platform.maxPolls = c.squares + 1;
    EXPECT_FALSE(run.RunEffect(Effect::ClosingSquares));
    EXPECT_EQ(run.platform.Count(Request::Box), static_cast<std::size_t>(c.squares));
    EXPECT_NE(run.services.generator().state(), StateAfterCycles(c.seed, 5, 1));  // the last poll was a new pass's

    TestRun expected;
    expected.services.SetScreenMode();
    const float centre = (c.cornerA + c.cornerB) / 2;
    for (int k = 0; k < c.squares; ++k) {
      const float half = std::fabs((c.cornerB - c.cornerA) / 2 - c.step * k);
      expected.services.DrawBox(centre - half, centre - half, centre + half, centre + half, c.colour);
    }
    EXPECT_TRUE(run.services.screen().pixels == expected.services.screen().pixels);
  }
}

TEST(ClosingSquares, SinglePixelSquareAtTheMeetingPoint) {
  TestRun run;
  Prepare(run, {4339078, 224});  // a 4, b 640, step 2, colour 1
  run.platform.maxPolls = 318 + 1;
  run.RunEffect(Effect::ClosingSquares);
  const Screen& screen = run.services.screen();
  EXPECT_EQ(screen.at(322, 322), 1);
  // The nearest other squares are two pixels out.
  for (const auto& [dx, dy] : {std::pair{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}) {
    EXPECT_EQ(screen.at(322 + dx, 322 + dy), 0) << dx << ", " << dy;
  }
  EXPECT_EQ(screen.at(324, 322), 1);
}

TEST(ClosingSquares, PassThatFailsAtOnceNeitherDrawsNorPolls) {
  struct Case {
    const char* what;
    ClockSeed seed;
  } const cases[] = {
      {"cornerA 640", {4320003, 214}},
      {"cornerB 1", {4320016, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRun run;
    Prepare(run, c.seed);
    run.platform.maxPolls = 1;
    EXPECT_FALSE(run.RunEffect(Effect::ClosingSquares));
    EXPECT_EQ(run.platform.Count(Request::Box), 0u);
    // The one poll is the second pass's, which follows at once.
    EXPECT_EQ(run.services.generator().state(), StateAfterCycles(c.seed, 5, 2));
  }
}

TEST(ClosingSquares, KeyLeavesTheTallyOfItsPassInCellH) {
  struct Case {
    std::uint64_t keyPoll;
    float tally;
    float cornerB;
  } const cases[] = {{1, 20, 640}, {5, 28, 632}, {320, 658, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyPoll);
    TestRun run;
    Prepare(run, kWholeDiagonal);
    run.platform.keys.emplace(c.keyPoll, Extended(59));
    ASSERT_TRUE(run.RunEffect(Effect::ClosingSquares));
    EXPECT_EQ(run.program.stage.lastKey, std::string({'\0', char{59}}));
    EXPECT_EQ(run.platform.Count(Request::Box), c.keyPoll - 1);
    EXPECT_EQ(run.program.stage.cells.cellH, c.tally);  // effect 3's pass counter
    EXPECT_EQ(run.program.stage.cells.cellX, c.cornerB);
    EXPECT_EQ(run.program.stage.cells.cellF, 12);
    EXPECT_EQ(run.program.stage.cells.cellL, 2);
  }
}

TEST(ClosingSquares, BinaryReachesTheEffectAfterEightKeys) {
  // Poll 9 is effect 9's first, before its first square: the tally is still
  // its start value.
  const BinaryResult result =
      RunVgademo({"--headless", "--keys", "1:a,2:a,3:a,4:a,5:a,6:a,7:a,8:a", "--max-polls", "9", "--report"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReportNumber(result.out, "effect"), 9);
  EXPECT_EQ(ReportNumber(result.out, "polls"), 9);
  const auto cell = [&](const char* name) {
    const auto value = ReportNumber(result.out, name);
    EXPECT_TRUE(value) << name;
    return value.value_or(-1000);
  };
  const double tally = cell("cellH");
  EXPECT_TRUE(tally >= 1 && tally <= 20 && tally == std::floor(tally)) << tally;
  const double step = cell("cellL");
  EXPECT_TRUE(step >= 2 && step <= 5 && step == std::floor(step)) << step;
  const double cornerB = cell("cellX");
  EXPECT_TRUE(cornerB >= 2 && cornerB <= 640) << cornerB;
}

}  // namespace
}  // namespace vgademo::testing
