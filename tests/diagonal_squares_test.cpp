// Effect 7: runs of nested squares whose opposite corners lie on the diagonal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "support/run_binary.h"
#include "support/test_platform.h"

namespace vgademo::testing {
namespace {

// A cycle's numbers follow from the clock and the generator's low byte, which
// the reseed keeps. Each seed below was picked for the numbers noted with it.



// The condition a cycle must meet before its first pass; equal for all modes,
// since |a - b| = |b - a|.
bool CycleDraws(double squareA, double squareB, double sumLimit) {
  return std::fabs(squareA - squareB) > 1 && std::fabs(squareA + squareB) < sumLimit;
}

TEST(DiagonalSquares, CycleDrawsSquaresFromTheFixedCornerUntilTheBound) {
  // The squares span the fixed corner f and the moving corner s on the
  // diagonal, s moving by a constant amount per square.
  struct Case {
    const char* what;
    ClockSeed seed;
    int colour;
    int fixedCorner;
    int firstSum;
    int sumStep;
    int squares;
  } const cases[] = {
      // a 210, b 59, step 4, sumLimit 365: the last square has s = 357; s = 365
      // equals sumLimit and ends the run.
      {"mode 1 grows to just below sumLimit", {4320185, 179}, 12, 151, 269, 8, 12},
      // a 54, b 66, step 3, sumLimit 473: the fixed corner (-12, -12) is off
      // the screen, and only the clipped parts appear.
      {"mode 1 from a corner off the screen", {4320000, 44}, 1, -12, 120, 6, 59},
      // a 297, b 88, step 4, sumLimit 393: b reaches exactly 0 at the 23rd
      // square, a single point at (209, 209); the squares then grow towards the
      // top left until s <= -393.
      {"mode 3 shrinks through the fixed corner", {4320000, 126}, 3, 209, 385, -8, 98},
      // a 22, b 66, sumLimit 474: a reaches exactly 0 at the 12th square, a
      // single point at (44, 44).
      {"mode 4 shrinks through the fixed corner", {4320000, 91}, 9, 44, 88, -4, 141},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRun run;
    Prepare(run, c.seed);
    // The run ends at the first poll of the next cycle that draws.
    run.platform.maxPolls = c.squares + 1;
    EXPECT_FALSE(run.RunEffect(Effect::DiagonalSquares));
    EXPECT_EQ(run.platform.Count(Request::Box), static_cast<std::size_t>(c.squares));
    EXPECT_NE(run.services.generator().state(), StateAfterCycles(c.seed, 6, 1));  // the last poll was a new cycle's

    TestRun expected;
    expected.services.SetScreenMode();
    for (int k = 0; k < c.squares; ++k) {
      const int sum = c.firstSum + c.sumStep * k;
      const int lo = std::min(c.fixedCorner, sum);
      const int hi = std::max(c.fixedCorner, sum);
      expected.services.DrawBox(lo, lo, hi, hi, c.colour);
    }
    EXPECT_TRUE(run.services.screen().pixels == expected.services.screen().pixels);
  }
}

TEST(DiagonalSquares, CycleThatFailsAtOnceNeitherDrawsNorPolls) {
  struct Case {
    const char* what;
    ClockSeed seed;
    float squareA;
  } const cases[] = {
      {"squareA equals squareB (22)", {4320000, 249}, 22},
      {"squareA 32 and squareB 31 differ by 1", {4320007, 140}, 32},
      {"sumLimit 214 below squareA + squareB = 274", {4320000, 6}, 175},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRun run;
    Prepare(run, c.seed);
    run.platform.maxPolls = 1;
    EXPECT_FALSE(run.RunEffect(Effect::DiagonalSquares));
    EXPECT_EQ(run.platform.Count(Request::Box), 0u);
    // The one poll came from the next cycle, whose numbers do draw.
    EXPECT_NE(run.program.stage.cells.cellN, c.squareA);
    const Cells& cells = run.program.stage.cells;
    EXPECT_TRUE(CycleDraws(cells.cellN, cells.cellE, cells.cellD));
  }
}

TEST(DiagonalSquares, KeyLeavesTheSquareNumbersAsTheLastPassMovedThem) {
  // Seed: colour 12, a 210, b 59, step 4, mode 1, sumLimit 365.
  struct Case {
    std::uint64_t keyPoll;
    float squareA;
    float squareB;
  } const cases[] = {{1, 210, 59}, {5, 226, 75}, {12, 254, 103}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyPoll);
    TestRun run;
    Prepare(run, {4320185, 179});
    run.platform.keys.emplace(c.keyPoll, Char('x'));
    ASSERT_TRUE(run.RunEffect(Effect::DiagonalSquares));
    EXPECT_EQ(run.program.stage.lastKey, "x");
    EXPECT_EQ(run.platform.Count(Request::Box), c.keyPoll - 1);  // the pass that read the key draws nothing
    const Cells& cells = run.program.stage.cells;
    EXPECT_EQ(cells.cellN, c.squareA);
    EXPECT_EQ(cells.cellE, c.squareB);  // effect 1's first colour
    EXPECT_EQ(cells.cellF, 12);
    EXPECT_EQ(cells.cellC, 4);
    EXPECT_EQ(cells.cellO, 1);
    EXPECT_EQ(cells.cellD, 365);
  }
}

TEST(DiagonalSquares, BinaryReachesTheEffectAfterSixKeys) {
  // Keys at polls 1..6 pass through effects 1 to 6; poll 7 is effect 7's first,
  // at the first pass of a cycle that draws, before anything has moved.
  const BinaryResult result =
      RunVgademo({"--headless", "--keys", "1:a,2:a,3:a,4:a,5:a,6:a", "--max-polls", "7", "--report"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReportNumber(result.out, "effect"), 7);
  EXPECT_EQ(ReportNumber(result.out, "polls"), 7);
  const auto cell = [&](const char* name) {
    const auto value = ReportNumber(result.out, name);
    EXPECT_TRUE(value) << name;
    return value.value_or(-1000);
  };
  EXPECT_TRUE(CycleDraws(cell("cellN"), cell("cellE"), cell("cellD")));
  EXPECT_GE(cell("cellE"), 1);
  EXPECT_LE(cell("cellE"), 100);
  EXPECT_GE(cell("cellO"), 1);
  EXPECT_LE(cell("cellO"), 4);
  EXPECT_GE(cell("cellC"), 1);
  EXPECT_LE(cell("cellC"), 4);
}

}  // namespace
}  // namespace vgademo::testing
