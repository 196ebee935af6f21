// Trails of circles: the eight paths, the radius cycle, the colour rule, the
// clear every 25th pass and what a key leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "sequencer/sequencer.h"
#include "support/run_binary.h"
#include "support/test_platform.h"

namespace vgademo {
namespace {

using testing::TestRun;

// One circle as drawn, with the pass's settings at that moment.
struct TrailCircle {
  float x, y, radius, colour, growth, limit, path, passCount;
};

using Pass = std::vector<TrailCircle>;

// Every circle effect 5 draws, and the passes made of them.
struct TrailRun {
  TrailRun() {
    run.platform.onRequest = [this](const Screen&, Request request, std::uint32_t) {
      if (request == Request::ClearScreen) clearsAfterPasses.push_back(passes.size());
      if (request != Request::Circle) return;
      const Cells& c = run.program.stage.cells;
      const CircleTrailsOwn& own = run.program.circleTrails;
      const TrailCircle circle{c.cellN, c.cellM, c.cellH, c.cellF, c.cellG, own.radiusLimit, c.cellL, own.trailPassCount};
      // Consecutive passes never share a pass count (it steps by 1 modulo 25).
      if (passes.empty() || passes.back().back().passCount != circle.passCount) passes.emplace_back();
      passes.back().push_back(circle);
    };
  }
  bool Run() { return run.RunEffect(Effect::CircleTrails); }
  // The passes that ran to the end of their path.
  std::vector<Pass> CompletePasses() const {
    return passes.size() < 2 ? std::vector<Pass>{} : std::vector<Pass>(passes.begin(), passes.end() - 1);
  }

  TestRun run;
  std::vector<Pass> passes;
  std::vector<std::size_t> clearsAfterPasses;  // passes begun when each clear came
};

struct PathCourse {
  float firstX, firstY, moveX, moveY;
  std::size_t circles;
  float lastX, lastY;
};

constexpr PathCourse kCourses[8] = {
    {320, 0, 0, 3, 134, 320, 399},    {320, 480, 0, -3, 147, 320, 42}, {0, 240, 3, 0, 200, 597, 240},
    {640, 240, -3, 0, 200, 43, 240},  {640, 0, -3, 3, 134, 241, 399},  {0, 0, 3, 3, 134, 399, 399},
    {640, 480, -3, -3, 147, 202, 42}, {0, 480, 3, -3, 147, 438, 42},
};

// What the first pass draws after its reseed, from a low byte and a clock.
struct FirstPassDraws {
  float colourDraw;  // Floor(Rnd * 15), before the pass count's +1
  float growth, limit, path;
};
FirstPassDraws DrawsOf(std::uint32_t low, std::int32_t hundredths) {
  Generator g;
  g.set_state(low);
  g.Randomize(static_cast<float>(static_cast<ext>(hundredths) / 100));
  FirstPassDraws d{};
  d.colourDraw = Floor(g.Rnd() * 15);
  d.growth = Floor(g.Rnd() * 2) + 1;
  d.limit = Floor(g.Rnd() * 150) + 25;
  d.path = Floor(g.Rnd() * 8) + 1;
  return d;
}

// Low byte and clock whose first pass draws what `wanted` asks for.
std::optional<testing::ClockSeed> FindFirstPass(const std::function<bool(const FirstPassDraws&)>& wanted) {
  return testing::FindSeed(400, [&](testing::ClockSeed seed) { return wanted(DrawsOf(seed.lowByte, seed.hundredths)); });
}

TEST(CircleTrails, EveryPathRunsItsCourse) {
  TrailRun trails;
  trails.run.platform.maxPolls = 9000;
  trails.Run();
  std::set<float> seen;
  for (const Pass& pass : trails.CompletePasses()) {
    const float path = pass.front().path;
    ASSERT_GE(path, 1);
    ASSERT_LE(path, 8);
    seen.insert(path);
    const PathCourse& course = kCourses[static_cast<std::size_t>(path) - 1];
    ASSERT_EQ(pass.size(), course.circles) << "path " << path;
    EXPECT_EQ(pass.front().x, course.firstX) << "path " << path;
    EXPECT_EQ(pass.front().y, course.firstY) << "path " << path;
    EXPECT_EQ(pass.back().x, course.lastX) << "path " << path;
    EXPECT_EQ(pass.back().y, course.lastY) << "path " << path;
    for (std::size_t i = 1; i < pass.size(); ++i) {
      ASSERT_EQ(pass[i].x - pass[i - 1].x, course.moveX) << "path " << path << " circle " << i;
      ASSERT_EQ(pass[i].y - pass[i - 1].y, course.moveY) << "path " << path << " circle " << i;
    }
  }
  EXPECT_EQ(seen.size(), 8u);
}

TEST(CircleTrails, RadiiGrowToTheLimitAndColoursFollowThePassCount) {
  TrailRun trails;
  trails.run.platform.maxPolls = 9000;
  trails.Run();
  ASSERT_GE(trails.CompletePasses().size(), 30u);
  std::set<float> colours;
  for (const Pass& pass : trails.CompletePasses()) {
    const TrailCircle& first = pass.front();
    EXPECT_TRUE(first.growth == 1 || first.growth == 2);
    EXPECT_GE(first.limit, 25);
    EXPECT_LE(first.limit, 174);
    // The clearing pass and the four after it never draw in black; the rest never in 15.
    EXPECT_GE(first.colour, first.passCount < 5 ? 1 : 0) << "pass count " << first.passCount;
    EXPECT_LE(first.colour, first.passCount < 5 ? 15 : 14) << "pass count " << first.passCount;
    colours.insert(first.colour);
    EXPECT_EQ(first.radius, 1);
    for (std::size_t i = 1; i < pass.size(); ++i) {
      const float grown = pass[i - 1].radius + first.growth;
      ASSERT_EQ(pass[i].radius, grown > first.limit ? 1 : grown) << "circle " << i;
      ASSERT_EQ(pass[i].colour, first.colour);
    }
  }
  EXPECT_TRUE(colours.count(0)) << "some pass draws in black";
}

TEST(CircleTrails, RadiusCycleEdges) {
  struct Case {
    float growth, limit, path;
    std::size_t circles;
    std::vector<std::size_t> restarts;  // circles (from 0) drawn with radius 1 again
  };
  const Case cases[] = {
      {2, 25, 1, 134, {13, 26, 39, 52, 65, 78, 91, 104, 117, 130}},
      {1, 174, 1, 134, {}},
      {1, 174, 2, 147, {}},
      {1, 174, 3, 200, {174}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "growth " << c.growth << " limit " << c.limit << " path " << c.path);
    const std::optional<testing::ClockSeed> found = FindFirstPass(
        [&](const FirstPassDraws& d) { return d.growth == c.growth && d.limit == c.limit && d.path == c.path; });
    ASSERT_TRUE(found);
    TrailRun trails;
    testing::Prepare(trails.run, *found);
    trails.run.platform.maxPolls = c.circles + 1;
    trails.Run();
    ASSERT_FALSE(trails.passes.empty());
    const Pass& pass = trails.passes.front();
    ASSERT_EQ(pass.size(), c.circles);
    std::vector<std::size_t> restarts;
    for (std::size_t i = 1; i < pass.size(); ++i) {
      if (pass[i].radius == 1) restarts.push_back(i);
    }
    EXPECT_EQ(restarts, c.restarts);
    float largest = 0;
    for (const TrailCircle& circle : pass) largest = std::max(largest, circle.radius);
    EXPECT_EQ(largest, c.growth == 2 ? 25 : std::min<float>(174, static_cast<float>(c.circles)));
  }
}

TEST(CircleTrails, ColourRuleTurnsOnThePassCount) {
  struct Case {
    float colourDraw, carriedCount, colour;
  };
  const Case cases[] = {
      {14, 3, 15},  // pass count 4: still one of the five passes that never draw black
      {14, 4, 14},  // pass count 5: the first that may draw black and never draws 15
      {14, 23, 14},
      {14, 24, 15},  // the clearing pass
      {0, 4, 0},     // a black trail, erasing what it crosses
      {0, 24, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "draw " << c.colourDraw << " carried " << c.carriedCount);
    const std::optional<testing::ClockSeed> found = FindFirstPass([&](const FirstPassDraws& d) { return d.colourDraw == c.colourDraw; });
    ASSERT_TRUE(found);
    TrailRun trails;
    testing::Prepare(trails.run, *found);
    trails.run.program.circleTrails.trailPassCount = c.carriedCount;
    trails.run.platform.maxPolls = 3;
    trails.Run();
    ASSERT_EQ(trails.passes.size(), 1u);
    EXPECT_EQ(trails.passes.front().front().colour, c.colour);
  }
}

TEST(CircleTrails, ClearComesEvery25PassesCountedAcrossRuns) {
  for (const float carried : {0.0f, 20.0f, 24.0f}) {
    SCOPED_TRACE(carried);
    TrailRun trails;
    trails.run.program.circleTrails.trailPassCount = carried;
    trails.run.platform.maxPolls = 12000;
    const auto stopAtThirdClear = trails.run.platform.onRequest;
    trails.run.platform.onRequest = [&](const Screen& screen, Request request, std::uint32_t pixels) {
      stopAtThirdClear(screen, request, pixels);
      if (trails.clearsAfterPasses.size() == 3) throw RunEnded{EndReason::MaxPolls, 0};
    };
    trails.Run();
    // The entry clears first; then pass 25 - c and pass 50 - c open with a clear.
    const std::size_t c = static_cast<std::size_t>(carried);
    EXPECT_EQ(trails.clearsAfterPasses, (std::vector<std::size_t>{0, 24 - c, 49 - c}));
    EXPECT_EQ(trails.passes[24 - c].front().passCount, 0) << "the clearing pass restarts the count";
  }
}

TEST(CircleTrails, KeyStopsBeforeTheNextCircleAndLeavesItsCentre) {
  TestRun run;
  run.platform.keys.emplace(3, testing::Char(' '));
  ASSERT_TRUE(run.RunEffect(Effect::CircleTrails));
  EXPECT_EQ(run.program.stage.lastKey, " ");
  ASSERT_GE(run.platform.requests.size(), 2u);
  EXPECT_EQ(run.platform.requests[0].request, Request::SetScreenMode);
  EXPECT_EQ(run.platform.requests[1].request, Request::ClearScreen);
  EXPECT_EQ(run.platform.Count(Request::Circle), 2u);

  const Cells& c = run.program.stage.cells;
  const float path = c.cellL;
  ASSERT_GE(path, 1);
  ASSERT_LE(path, 8);
  const PathCourse& course = kCourses[static_cast<std::size_t>(path) - 1];
  EXPECT_EQ(c.cellN, course.firstX + 2 * course.moveX);
  EXPECT_EQ(c.cellM, course.firstY + 2 * course.moveY);
  EXPECT_EQ(c.cellH, 1 + 2 * c.cellG);
  EXPECT_GE(c.cellF, 1);
  EXPECT_LE(c.cellF, 15);
  EXPECT_EQ(run.program.circleTrails.trailPassCount, 1);
}

TEST(CircleTrails, ReachedByKeysInTheWholeProgram) {
  // Effects 1 to 4 each take one typed-ahead key at their first poll.
  const testing::BinaryResult result =
      testing::RunVgademo({"--headless", "--keys", "1:a,1:b,1:c,1:d", "--max-polls", "7", "--report"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(testing::ReportNumber(result.out, "effect"), 5);
  EXPECT_EQ(testing::ReportNumber(result.out, "polls"), 7);
  // Polls 5 and 6 drew two circles; the third was about to be drawn.
  const std::optional<double> path = testing::ReportNumber(result.out, "cellL");
  ASSERT_TRUE(path);
  ASSERT_GE(*path, 1);
  ASSERT_LE(*path, 8);
  const PathCourse& course = kCourses[static_cast<std::size_t>(*path) - 1];
  EXPECT_EQ(testing::ReportNumber(result.out, "cellN"), course.firstX + 2 * course.moveX);
  EXPECT_EQ(testing::ReportNumber(result.out, "cellM"), course.firstY + 2 * course.moveY);
  const std::optional<double> growth = testing::ReportNumber(result.out, "cellG");
  ASSERT_TRUE(growth);
  EXPECT_EQ(testing::ReportNumber(result.out, "cellH"), 1 + 2 * *growth);
}

}  // namespace
}  // namespace vgademo
