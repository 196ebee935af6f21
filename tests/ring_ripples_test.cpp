// Effect 8: rings growing by a tenth about one centre, then blacked out while
// as many rings grow about a second centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "support/run_binary.h"
#include "support/test_platform.h"

namespace vgademo::testing {
namespace {

// A cycle's numbers follow from the clock and the generator's low byte, which
// the reseed keeps. Each seed below was picked for the numbers noted with it.

// First centre (320, 240), radius 1, colour 7; second centre (496, 441),
// radius 1, colour 2.
constexpr ClockSeed kCentred{4339863, 184};



// 11r fits a double exactly, and its quotient by 10 never lies close enough
// to a midpoint between singles for the second rounding to matter: this is
// r / 10 + r rounded once.
float ExactTenthLarger(float r) { return static_cast<float>(static_cast<double>(r) * 11 / 10); }

// The radius cells at every circle, by the poll of the pass that drew it: a
// growing pass draws one circle with the first radius, an erasing pass the
// second ring, then the black one.
struct PassRecorder {
  struct Radii {
    float first;
    float second;
  };
  std::map<std::uint64_t, std::vector<Radii>> circlesByPoll;

  void Attach(TestRun& run) {
    run.platform.onRequest = [this, &run](const Screen&, Request request, std::uint32_t) {
      if (request != Request::Circle) return;
      circlesByPoll[run.platform.pollsMade].push_back({run.program.stage.cells.cellR, run.program.stage.cells.cellU});
    };
  }
  // The radius of each ring of one kind: the first rings as grown, the
  // second rings, and the first rings as blacked out.
  std::vector<float> Growing() const { return Collect(1, 0, &Radii::first); }
  std::vector<float> Second() const { return Collect(2, 0, &Radii::second); }
  std::vector<float> Black() const { return Collect(2, 1, &Radii::first); }

 private:
  std::vector<float> Collect(std::size_t circles, std::size_t index, float Radii::*radius) const {
    std::vector<float> radii;
    for (const auto& [poll, pass] : circlesByPoll) {
      if (pass.size() == circles) radii.push_back(pass[index].*radius);
    }
    return radii;
  }
};

std::size_t CountPixels(const Screen& screen, std::uint8_t colour) {
  return static_cast<std::size_t>(std::count(screen.pixels.begin(), screen.pixels.end(), colour));
}

TEST(RingRipples, RingsAboutTheCentreGrowByExactTenths) {
  TestRun run;
  Prepare(run, kCentred);
  PassRecorder passes;
  passes.Attach(run);
  run.platform.maxPolls = 59;  // the first erasing pass
  EXPECT_FALSE(run.RunEffect(Effect::RingRipples));

  // The 59th ring, of radius about 252, would reach past y = 480.
  const std::vector<float> radii = passes.Growing();
  ASSERT_EQ(radii.size(), 58u);
  EXPECT_EQ(radii.front(), 1);
  // Shortcuts such as r * 1.1 or r * 0.1 + r leave these radii from the
  // seventh ring on.
  for (std::size_t k = 1; k < radii.size(); ++k) ASSERT_EQ(radii[k], ExactTenthLarger(radii[k - 1])) << k;
  EXPECT_EQ(radii.back(), 228.761581f);
}

TEST(RingRipples, ErasingBlacksOutEachFirstRingAsASecondRingGrows) {
  TestRun run;
  Prepare(run, kCentred);
  PassRecorder passes;
  passes.Attach(run);
  // The run ends at the first poll of the next cycle that draws.
  run.platform.maxPolls = 58 * 2 + 1;
  EXPECT_FALSE(run.RunEffect(Effect::RingRipples));

  // Each first ring is blacked out once, in the order grown. The second
  // centre lies 39 pixels above the bottom edge, yet its rings, clipped, are
  // counted by the first ones; from the same radius 1 they grow alike.
  const std::vector<float> growing = passes.Growing();
  ASSERT_EQ(growing.size(), 58u);
  EXPECT_EQ(passes.Black(), growing);
  EXPECT_EQ(passes.Second(), growing);
  EXPECT_EQ(CountPixels(run.services.screen(), 7), 0u);
  EXPECT_GT(CountPixels(run.services.screen(), 2), 0u);
}

TEST(RingRipples, BlackRingCutsTheSecondRingOfItsPass) {
  // The two sets of the centred cycle cross from about the 53rd pass on; the
  // black ring comes second in its pass, so it breaks the new second ring.
  TestRun run;
  Prepare(run, kCentred);
  std::size_t circles = 0;
  std::size_t passesCut = 0;
  Screen afterSecondRing;
  run.platform.onRequest = [&](const Screen& screen, Request request, std::uint32_t) {
    if (request != Request::Circle || ++circles <= 58) return;
    if ((circles - 58) % 2 == 1) {
      afterSecondRing = screen;
      return;
    }
    for (std::size_t i = 0; i < screen.pixels.size(); ++i) {
      if (afterSecondRing.pixels[i] == 2 && screen.pixels[i] == 0) {
        ++passesCut;
        break;
      }
    }
  };
  run.platform.maxPolls = 58 * 2 + 1;
  EXPECT_FALSE(run.RunEffect(Effect::RingRipples));
  EXPECT_GT(passesCut, 0u);
}

TEST(RingRipples, BoundsTestStopsTheFirstRingsAtTheirFractionalRadius) {
  struct Case {
    const char* what;
    ClockSeed seed;
    std::vector<float> radii;
  } const cases[] = {
      // Radius 5, then 5.5: x + r = 639.5 still draws; 6.05 reaches past 640.
      {"x 634 on the right", {4320057, 219}, {5, 5.5f}},
      // 7 - 5.5 = 1.5 draws; 7 - 6.05 is within one pixel of the edge.
      {"x 7 on the left", {4320013, 232}, {5, 5.5f}},
      {"x 6 with radius 5 touches x = 1", {4320019, 1}, {}},
      {"x 1", {4320019, 189}, {}},
      {"y 479 with radius 1", {4320041, 10}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestRun run;
    Prepare(run, c.seed);
    PassRecorder passes;
    passes.Attach(run);
    const std::size_t rings = c.radii.size();
    run.platform.maxPolls = 2 * rings + 1;
    EXPECT_FALSE(run.RunEffect(Effect::RingRipples));
    EXPECT_EQ(passes.Growing(), c.radii);
    // As many second rings and black rings as first rings; none at all when
    // the first ring fails, and then the only poll is the next cycle's.
    EXPECT_EQ(run.platform.Count(Request::Circle), 3 * rings);
    if (rings == 0) {
      EXPECT_EQ(run.services.generator().state(), StateAfterCycles(c.seed, 8, 2));
    }
  }
}

TEST(RingRipples, ClearCountCarriesOverAndClearsAtFortyBeforeDrawing) {
  struct Case {
    float countBefore;
    std::size_t clears;  // before the first poll, the entry's clear included
    float countAfter;
  } const cases[] = {{0, 1, 1}, {38, 1, 39}, {39, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.countBefore);
    TestRun run;
    Prepare(run, kCentred);
    run.program.ringRipples.ringCycleCount = c.countBefore;
    run.platform.maxPolls = 1;
    run.RunEffect(Effect::RingRipples);
    EXPECT_EQ(run.platform.Count(Request::ClearScreen), c.clears);
    EXPECT_EQ(run.platform.Count(Request::Circle), 0u);
    EXPECT_EQ(run.program.ringRipples.ringCycleCount, c.countAfter);
  }

  // A second run of the effect counts on from where the first left off.
  TestRun run;
  Prepare(run, kCentred);
  run.program.ringRipples.ringCycleCount = 38;
  run.platform.keys.emplace(1, Char('a'));
  ASSERT_TRUE(run.RunEffect(Effect::RingRipples));
  run.platform.maxPolls = 2;
  run.RunEffect(Effect::RingRipples);
  EXPECT_EQ(run.platform.Count(Request::ClearScreen), 3u);  // two entries and the fortieth cycle
  EXPECT_EQ(run.program.ringRipples.ringCycleCount, 0);
}

TEST(RingRipples, BinaryReachesTheEffectAfterSevenKeys) {
  // Poll 8 is effect 8's first: the first growing pass, whose ring passes the
  // bounds test with its whole starting radius.
  const BinaryResult result =
      RunVgademo({"--headless", "--keys", "1:a,2:a,3:a,4:a,5:a,6:a,7:a", "--max-polls", "8", "--report"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReportNumber(result.out, "effect"), 8);
  EXPECT_EQ(ReportNumber(result.out, "polls"), 8);
  const auto cell = [&](const char* name) {
    const auto value = ReportNumber(result.out, name);
    EXPECT_TRUE(value) << name;
    return value.value_or(-1000);
  };
  const double x = cell("cellP"), y = cell("cellQ"), r = cell("cellR");
  EXPECT_TRUE(r == 1 || r == 2 || r == 3 || r == 4 || r == 5) << r;
  EXPECT_TRUE(x + r < 640 && y + r < 480 && x - r > 1 && y - r > 1) << x << ", " << y;
  for (const char* colour : {"cellV", "cellW"}) {
    EXPECT_GE(cell(colour), 1);
    EXPECT_LE(cell(colour), 15);
  }
}

}  // namespace
}  // namespace vgademo::testing
