// Specks and the wandering point: one speck per poll, a wanderer after every
// 200th, its diagonal path to an edge, the palette at entry and what a key
// leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "sequencer/sequencer.h"
#include "support/run_binary.h"
#include "support/test_platform.h"

namespace vgademo {
namespace {

using testing::TestRun;

struct Point {
  float x, y;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Speck {
  Point at;
  float colour;
  std::uint32_t pixels;
  std::uint64_t pollsBefore;
  std::uint32_t stateAfter;  // the generator once the speck's numbers are drawn
};

// One wanderer: the speck it followed and every pixel it set, white and
// black in turn at each point.
struct Wanderer {
  std::size_t afterSpeck;
  float heading;
  std::vector<Point> points;
  int pauseTurns = 0;
  bool shownWhite = true;  // each point was 15 once shown
  bool blackedOut = true;  // and 0 once blacked out
  bool polled = false;     // a poll came in between
};

struct SpeckRun {
  SpeckRun() {
    run.platform.onRequest = [this](const Screen& screen, Request request, std::uint32_t pixels) {
      const Cells& c = run.program.stage.cells;
      const SpecksAndWandererOwn& own = run.program.specksAndWanderer;
      if (request == Request::PauseTurn && !wanderers.empty()) ++wanderers.back().pauseTurns;
      if (request != Request::Pixel) return;
      // The count is 1..200 at a speck and 0 while a wanderer runs.
      if (own.speckCount != 0) {
        specks.push_back(
            {{c.cellJ, c.cellK}, c.cellF, pixels, run.platform.pollsMade, run.services.generator().state()});
        return;
      }
      if (wanderers.empty() || wanderers.back().afterSpeck != specks.size()) {
        wanderers.push_back({specks.size(), own.wandererHeading, {}});
      }
      Wanderer& w = wanderers.back();
      w.polled = w.polled || run.platform.pollsMade != specks.back().pollsBefore;
      // Shown in white, then blacked out at the same point, then the move.
      const Point p{own.wandererX, own.wandererY};
      const std::uint8_t shown = screen.at(static_cast<int>(p.x), static_cast<int>(p.y));
      if (w.points.size() % 2 == 0) {
        w.shownWhite = w.shownWhite && shown == 15;
      } else {
        w.blackedOut = w.blackedOut && shown == 0 && w.points.back() == p;
      }
      w.points.push_back(p);
    };
  }
  bool Run() { return run.RunEffect(Effect::SpecksAndWanderer); }

  TestRun run;
  std::vector<Speck> specks;
  std::vector<Wanderer> wanderers;
};

struct Start {
  Point at;
  float heading;
};
// Where the wanderer after a speck starts: drawn on without a reseed.
Start WandererAfter(std::uint32_t state) {
  Generator g;
  g.set_state(state);
  Start s{};
  s.at.x = Floor(g.Rnd() * 640) + 1;
  s.at.y = Floor(g.Rnd() * 480) + 1;
  s.heading = Floor(g.Rnd() * 4) + 1;
  return s;
}

constexpr int kMoveX[4] = {1, 1, -1, -1};
constexpr int kMoveY[4] = {1, -1, 1, -1};

// The points a wanderer visits: from its start, one diagonal pixel a step,
// until x reaches 1 or 640 or y reaches 1 or 480.
std::vector<Point> PathOf(const Start& s) {
  std::vector<Point> path;
  const auto h = static_cast<std::size_t>(s.heading) - 1;
  for (Point p = s.at; p.x > 1 && p.x < 640 && p.y > 1 && p.y < 480; p = {p.x + kMoveX[h], p.y + kMoveY[h]}) {
    path.push_back(p);
  }
  return path;
}

// A low byte and clock whose first pass draws its speck and then a wanderer
// that `wanted` accepts.
std::optional<testing::ClockSeed> FindFirstWanderer(const std::function<bool(const Start&)>& wanted) {
  return testing::FindSeed(20000, [&](testing::ClockSeed seed) {
    Generator g;
    g.set_state(seed.lowByte);
    g.Randomize(static_cast<float>(static_cast<ext>(seed.hundredths) / 100));
    for (int i = 0; i < 3; ++i) g.Rnd();
    return wanted(WandererAfter(g.state()));
  });
}

void CheckWanderer(const Wanderer& w, const Start& start) {
  std::vector<Point> shown;
  for (std::size_t i = 0; i < w.points.size(); i += 2) shown.push_back(w.points[i]);
  EXPECT_EQ(w.points.size() % 2, 0u);
  EXPECT_EQ(shown, PathOf(start));
  EXPECT_EQ(w.heading, start.heading);
  EXPECT_EQ(w.pauseTurns, 5 * static_cast<int>(shown.size()));
  EXPECT_TRUE(w.shownWhite);
  EXPECT_TRUE(w.blackedOut);
  EXPECT_FALSE(w.polled);
}

TEST(SpecksAndWanderer, OneSpeckPerPollAndAWandererAfterEvery200th) {
  SpeckRun run;
  run.run.platform.maxPolls = 2500;
  // A clock that moves on at every speck, so the specks do not repeat with
  // the generator's low byte.
  const auto record = run.run.platform.onRequest;
  run.run.platform.onRequest = [&](const Screen& screen, Request request, std::uint32_t pixels) {
    record(screen, request, pixels);
    if (request == Request::Pixel && run.run.program.specksAndWanderer.speckCount != 0) ++run.run.platform.hundredths;
  };
  run.Run();
  const Screen& screen = run.run.services.screen();

  // Poll 2500 ended the run before its speck.
  ASSERT_EQ(run.specks.size(), 2499u);
  bool clippedSeen = false;
  for (std::size_t i = 0; i < run.specks.size(); ++i) {
    const Speck& s = run.specks[i];
    ASSERT_EQ(s.pollsBefore, i + 1);
    ASSERT_GE(s.at.x, 1);
    ASSERT_LE(s.at.x, 640);
    ASSERT_GE(s.at.y, 1);
    ASSERT_LE(s.at.y, 480);
    ASSERT_GE(s.colour, 1);
    ASSERT_LE(s.colour, 15);
    const bool offScreen = s.at.x == 640 || s.at.y == 480;
    ASSERT_EQ(s.pixels, offScreen ? 0u : 1u);
    clippedSeen = clippedSeen || offScreen;
  }
  EXPECT_TRUE(clippedSeen);
  for (int x = 0; x < 640; ++x) ASSERT_EQ(screen.at(x, 0), 0) << "no speck in row 0";
  for (int y = 0; y < 480; ++y) ASSERT_EQ(screen.at(0, y), 0) << "no speck in column 0";

  // Wanderers after specks 200, 400, ...: those that made a step show here.
  std::vector<std::size_t> expected;
  for (std::size_t n = 200; n <= run.specks.size(); n += 200) {
    if (!PathOf(WandererAfter(run.specks[n - 1].stateAfter)).empty()) expected.push_back(n);
  }
  std::vector<std::size_t> after;
  for (const Wanderer& w : run.wanderers) after.push_back(w.afterSpeck);
  ASSERT_EQ(after, expected);
  for (const Wanderer& w : run.wanderers) {
    SCOPED_TRACE(w.afterSpeck);
    const Start start = WandererAfter(run.specks[w.afterSpeck - 1].stateAfter);
    CheckWanderer(w, start);
  }
  EXPECT_EQ(run.run.program.specksAndWanderer.speckCount, 99);
  EXPECT_EQ(run.run.program.stage.cells.cellL, 6);
}

TEST(SpecksAndWanderer, CarriedCountBringsTheFirstWandererSooner) {
  for (const float carried : {199.0f, 150.0f, 1.0f}) {
    SpeckRun run;
    run.run.program.specksAndWanderer.speckCount = carried;
    run.run.platform.maxPolls = 500;
    run.Run();
    // A wanderer with no step draws nothing: then the first one seen is 200 later.
    const auto first = static_cast<std::size_t>(200 - carried);
    std::size_t expectedFirst = first;
    while (expectedFirst <= run.specks.size() &&
           PathOf(WandererAfter(run.specks[expectedFirst - 1].stateAfter)).empty()) {
      expectedFirst += 200;
    }
    ASSERT_FALSE(run.wanderers.empty()) << carried;
    EXPECT_EQ(run.wanderers.front().afterSpeck, expectedFirst) << carried;
    EXPECT_EQ(run.run.program.specksAndWanderer.speckCount, static_cast<float>((499 - first) % 200)) << carried;
  }
}

TEST(SpecksAndWanderer, WandererEdgeCases) {
  struct Case {
    const char* name;
    std::function<bool(const Start&)> wanted;
    std::size_t steps;
  };
  const Case cases[] = {
      {"starts on the left edge", [](const Start& s) { return s.at.x == 1; }, 0},
      {"starts on the right edge", [](const Start& s) { return s.at.x == 640; }, 0},
      {"starts on the top edge", [](const Start& s) { return s.at.y == 1; }, 0},
      {"starts on the bottom edge", [](const Start& s) { return s.at.y == 480; }, 0},
      {"longest path, up from the bottom row",
       [](const Start& s) {
         return s.at.y == 479 && ((s.heading == 2 && s.at.x <= 162) || (s.heading == 4 && s.at.x >= 479));
       },
       478},
      {"one step from the corner", [](const Start& s) { return s.at.x == 639 && s.at.y == 479 && s.heading == 1; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<testing::ClockSeed> found = FindFirstWanderer(c.wanted);
    ASSERT_TRUE(found);
    SpeckRun run;
    testing::Prepare(run.run, *found);
    run.run.program.specksAndWanderer.speckCount = 199;
    run.run.program.stage.cells.cellL = 3;
    run.run.platform.maxPolls = 2;
    run.Run();
    ASSERT_EQ(run.specks.size(), 1u);
    // The speck's numbers, in order, right after the pass's reseed.
    Generator g;
    g.set_state(found->lowByte);
    g.Randomize(run.run.services.Timer());
    const float x = Floor(g.Rnd() * 640) + 1;
    const float y = Floor(g.Rnd() * 480) + 1;
    const float colour = Floor(g.Rnd() * 15) + 1;
    EXPECT_EQ(run.specks[0].at, (Point{x, y}));
    EXPECT_EQ(run.specks[0].colour, colour);
    const Start start = WandererAfter(run.specks[0].stateAfter);
    ASSERT_TRUE(c.wanted(start));
    EXPECT_EQ(PathOf(start).size(), c.steps);
    if (c.steps == 0) {
      EXPECT_TRUE(run.wanderers.empty());
      EXPECT_EQ(run.run.platform.Count(Request::PauseTurn), 0u);
      EXPECT_EQ(run.run.program.stage.cells.cellL, 3) << "no step, no pause";
    } else {
      ASSERT_EQ(run.wanderers.size(), 1u);
      CheckWanderer(run.wanderers[0], start);
      EXPECT_EQ(run.run.program.stage.cells.cellL, 6);
    }
    EXPECT_EQ(run.run.program.specksAndWanderer.speckCount, 0);
  }
}

TEST(SpecksAndWanderer, WandererErasesSpecksOnItsPathEvenWhite) {
  // Paint the whole screen white first: the path must come out black.
  const std::optional<testing::ClockSeed> found = FindFirstWanderer([](const Start& s) { return PathOf(s).size() >= 100; });
  ASSERT_TRUE(found);
  SpeckRun run;
  testing::Prepare(run.run, *found);
  run.run.program.specksAndWanderer.speckCount = 199;
  run.run.platform.maxPolls = 2;
  bool painted = false;
  const auto record = run.run.platform.onRequest;
  run.run.platform.onRequest = [&](const Screen& screen, Request request, std::uint32_t pixels) {
    if (request == Request::Pixel && !painted) {
      painted = true;
      for (int y = 1; y < 480; ++y) run.run.services.DrawLine(1, y, 639, y, 15);
    }
    record(screen, request, pixels);
  };
  run.Run();
  ASSERT_EQ(run.wanderers.size(), 1u);
  const std::vector<Point> path = PathOf(WandererAfter(run.specks[0].stateAfter));
  const Screen& screen = run.run.services.screen();
  for (const Point& p : path) EXPECT_EQ(screen.at(static_cast<int>(p.x), static_cast<int>(p.y)), 0);
  const Point beside{path[50].x, path[50].y + 1};
  EXPECT_EQ(screen.at(static_cast<int>(beside.x), static_cast<int>(beside.y)), 15) << "only the path is cut";
}

TEST(SpecksAndWanderer, EntryRestoresTheDefaultPaletteBeforeTheFirstPoll) {
  TestRun run;
  run.services.SetScreenMode();
  for (int a = 10; a <= 15; ++a) run.services.SetPalette(a, 7 * a - 60);  // effect 3's reds
  run.program.stage.cells.cellF = 5;
  run.program.stage.cells.cellJ = 77;
  run.program.stage.cells.cellK = 88;
  run.program.specksAndWanderer.speckCount = 123;
  run.platform.requests.clear();
  const std::uint32_t state = run.services.generator().state();
  run.platform.keys.insert({1, testing::Extended(72)});
  EXPECT_TRUE(run.RunEffect(Effect::SpecksAndWanderer));
  EXPECT_EQ(run.program.stage.lastKey, std::string({'\0', static_cast<char>(72)}));

  ASSERT_EQ(run.platform.requests.size(), 2u);
  EXPECT_EQ(run.platform.requests[0].request, Request::PaletteChange);
  EXPECT_EQ(run.platform.requests[1].request, Request::ClearScreen);
  EXPECT_EQ(run.services.screen().palette, kDefaultPalette);
  // A key at the very first poll leaves the speck cells and the count as they were.
  EXPECT_EQ(run.program.stage.cells.cellF, 5);
  EXPECT_EQ(run.program.stage.cells.cellJ, 77);
  EXPECT_EQ(run.program.stage.cells.cellK, 88);
  EXPECT_EQ(run.program.specksAndWanderer.speckCount, 123);
  EXPECT_EQ(run.services.generator().state(), state);
}

TEST(SpecksAndWanderer, ReachedByKeysInTheWholeProgram) {
  // Effects 1, 2 and 3 poll first at 1, 2 and 3; effect 4 polls at 4 to 10
  // and has drawn six specks.
  const testing::BinaryResult result =
      testing::RunVgademo({"--headless", "--keys", "1:a,2:b,3:c", "--max-polls", "10", "--report"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(testing::ReportNumber(result.out, "effect"), 4);
  EXPECT_NE(result.out.find("\"palette\": [[0, 0, 0], [0, 0, 42],"), std::string::npos);
  // The last speck's three numbers followed its reseed from the still clock:
  // find the low byte that leads to the reported state.
  const std::optional<double> state = testing::ReportNumber(result.out, "rnd_state");
  ASSERT_TRUE(state);
  int matches = 0;
  for (std::uint32_t low = 0; low < 256; ++low) {
    Generator g;
    g.set_state(low);
    g.Randomize(43200.0f);
    const float x = Floor(g.Rnd() * 640) + 1;
    const float y = Floor(g.Rnd() * 480) + 1;
    const float colour = Floor(g.Rnd() * 15) + 1;
    if (g.state() != static_cast<std::uint32_t>(*state)) continue;
    ++matches;
    EXPECT_EQ(testing::ReportNumber(result.out, "cellJ"), x);
    EXPECT_EQ(testing::ReportNumber(result.out, "cellK"), y);
    EXPECT_EQ(testing::ReportNumber(result.out, "cellF"), colour);
  }
  EXPECT_EQ(matches, 1);
}

}  // namespace
}  // namespace vgademo
