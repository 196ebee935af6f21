// The bouncing shape: speeds, placing, phases, restarts and the carried colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "sequencer/sequencer.h"
#include "support/test_platform.h"

namespace vgademo {
namespace {

using testing::TestRun;

// A copy as drawn: where the shape stood and what it was.
struct Copy {
  Request kind;
  float x, y, size, colourBefore;
  int lit;  // attribute-changed pixels the request left
};

// Runs effect 1 from a given generator state and speed bound, recording each
// copy with the shape's cells at the moment it was drawn.
struct ShapeRun {
  explicit ShapeRun(std::uint32_t state, float speedRange = 20, std::uint64_t polls = 400) {
    run.services.SetScreenMode();
    run.services.generator().set_state(state);
    run.program.speedRange = speedRange;
    run.platform.maxPolls = polls;
    run.platform.onRequest = [this](const Screen&, Request request, std::uint32_t pixels) {
      if (request != Request::Circle && request != Request::FillBox) return;
      const Cells& c = run.program.stage.cells;
      // The colour advances right after the copy: the copy used the value before.
      copies.push_back({request, c.cellA, c.cellB, c.cellC, c.cellE, static_cast<int>(pixels)});
    };
  }
  void Run() { run.RunEffect(Effect::BouncingShapes); }

  TestRun run;
  std::vector<Copy> copies;
};

// The first generator state at or after `from` whose first placing satisfies `wanted`.
std::uint32_t FindState(std::function<bool(const Cells&)> wanted, float speedRange = 20) {
  for (std::uint32_t state = 1; state < 200000; state += 7) {
    ShapeRun probe(state, speedRange, 2);
    probe.Run();
    if (wanted(probe.run.program.stage.cells)) return state;
  }
  ADD_FAILURE() << "no such state";
  return 0;
}

TEST(BouncingShapes, SpeedsAreValidAndKeptForTheWholeRun) {
  for (const float speedRange : {1.0f, 2.0f, 50.0f, 99.0f}) {
    for (const std::uint32_t state : {1u, 4242u, 999999u, 16777215u}) {
      ShapeRun first(state, speedRange, 3);
      first.Run();
      const BouncingShapesOwn own = first.run.program.bouncingShapes;
      EXPECT_NE(own.stepX, own.stepY);
      EXPECT_GE(own.stepY, 1);
      EXPECT_GE(own.stepX, 1);
      EXPECT_LE(own.stepY, speedRange + 4);
      EXPECT_LE(own.stepX, speedRange == 1 ? 5 : 4 + std::floor(speedRange / 2));
      if (speedRange == 1) {
        EXPECT_LE(own.stepY, 5);
      }

      // A later run keeps the speeds and draws only the six placing numbers.
      TestRun& run = first.run;
      run.platform.maxPolls = run.platform.pollsMade + 1;
      Generator expected = run.services.generator();
      run.RunEffect(Effect::BouncingShapes);
      EXPECT_EQ(run.program.bouncingShapes.stepX, own.stepX);
      EXPECT_EQ(run.program.bouncingShapes.stepY, own.stepY);
      EXPECT_EQ(run.services.generator().state(), expected.state()) << "the entry poll comes before any draw";
    }
  }
}

TEST(BouncingShapes, CopiesTrailDiagonallyInCyclingColours) {
  ShapeRun shape(31337);
  shape.Run();
  ASSERT_GT(shape.copies.size(), 10u);
  const BouncingShapesOwn& own = shape.run.program.bouncingShapes;
  for (std::size_t i = 1; i < shape.copies.size(); ++i) {
    const Copy& a = shape.copies[i - 1];
    const Copy& b = shape.copies[i];
    EXPECT_EQ(std::abs(b.x - a.x), own.stepX);
    EXPECT_EQ(std::abs(b.y - a.y), own.stepY);
    EXPECT_EQ(b.colourBefore, a.colourBefore == 15 ? 0 : a.colourBefore + 1);
    EXPECT_EQ(b.kind, Request::Circle);  // the program's first placing draws circles
  }
  const Copy& first = shape.copies.front();
  EXPECT_GE(first.x, 0);
  EXPECT_LE(first.x, 223);
  EXPECT_LE(first.y, 300);
  EXPECT_LE(first.size, 22);
}

TEST(BouncingShapes, FortyFirstPhaseRestartsWithTheOtherShape) {
  ShapeRun shape(777, 99, 20000);
  shape.Run();
  const auto& requests = shape.run.platform.requests;
  // Clears after the entry: one per restart, each followed by the other kind.
  std::vector<Request> kindsAfterClear;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (requests[i].request != Request::ClearScreen || requests[i].pollsBefore == 0) continue;
    const auto next = std::find_if(requests.begin() + static_cast<long>(i), requests.end(), [](const auto& r) {
      return r.request == Request::Circle || r.request == Request::FillBox;
    });
    if (next != requests.end()) kindsAfterClear.push_back(next->request);
  }
  ASSERT_GE(kindsAfterClear.size(), 3u);
  for (std::size_t i = 0; i < kindsAfterClear.size(); ++i) {
    EXPECT_EQ(kindsAfterClear[i], i % 2 == 0 ? Request::FillBox : Request::Circle) << i;
  }
  EXPECT_EQ(shape.run.program.bouncingShapes.restartCount, static_cast<float>(kindsAfterClear.size()));
  EXPECT_GE(shape.run.program.stage.cells.cellD, 1);
  EXPECT_LE(shape.run.program.stage.cells.cellD, 41);

  // Coming back later continues the alternation without adding a restart.
  TestRun& run = shape.run;
  const float restarts = run.program.bouncingShapes.restartCount;
  run.platform.maxPolls = run.platform.pollsMade + 3;
  shape.copies.clear();
  run.RunEffect(Effect::BouncingShapes);
  ASSERT_FALSE(shape.copies.empty());
  EXPECT_EQ(run.program.bouncingShapes.restartCount, restarts);
  EXPECT_EQ(shape.copies.front().kind, static_cast<int>(restarts) % 2 == 0 ? Request::Circle : Request::FillBox);
}

TEST(BouncingShapes, SizeZeroDrawsSinglePixelsWithinTheScreenEdges) {
  const std::uint32_t state = FindState([](const Cells& c) { return c.cellC == 0; });
  ShapeRun shape(state, 20, 600);
  shape.Run();
  ASSERT_FALSE(shape.copies.empty());
  EXPECT_EQ(shape.run.program.bouncingShapes.rightLimit, 640);
  EXPECT_EQ(shape.run.program.bouncingShapes.bottomLimit, 480);
  int lit = 0;
  for (const std::uint8_t p : shape.run.services.screen().pixels) lit += p != 0;
  // Every copy is one pixel (colour 0 copies erase nothing visible).
  EXPECT_LE(lit, static_cast<int>(shape.copies.size()));
  EXPECT_GT(lit, 0);
}

TEST(BouncingShapes, ShapePlacedAtTheTopMovesFirstRightAndDown) {
  const std::uint32_t state = FindState([](const Cells& c) { return c.cellC > 0 && c.cellB <= 2 * c.cellC; });
  ShapeRun shape(state, 20, 5);
  shape.Run();
  ASSERT_GE(shape.copies.size(), 2u);
  EXPECT_GT(shape.copies[1].x, shape.copies[0].x);
  EXPECT_GT(shape.copies[1].y, shape.copies[0].y);
  EXPECT_EQ(shape.run.program.stage.cells.cellD, 2) << "phase A ended without a step and counted";
}

TEST(BouncingShapes, CarriedColoursStartTheSequence) {
  struct Case {
    float carried;
    std::vector<float> sequence;  // colours of the first copies
  };
  // 640 draws in 15, then wraps to 0; -2 and far below -1 would be outside the
  // circle's domain and are drawn by the low-8-bit rule, going on upwards.
  for (const Case& c : {Case{640, {640, 0, 1}}, Case{-2, {-2, -1, 0, 1}}, Case{-638, {-638, -637, -636}}, Case{15, {15, 0}}}) {
    ShapeRun shape(4242, 20, 6);
    shape.run.program.stage.cells.cellE = c.carried;
    shape.Run();
    ASSERT_GE(shape.copies.size(), c.sequence.size());
    for (std::size_t i = 0; i < c.sequence.size(); ++i) EXPECT_EQ(shape.copies[i].colourBefore, c.sequence[i]);
  }
}

TEST(BouncingShapes, CarriedColourBelowMinusOneDrawsCirclesInItsLowEightBits) {
  for (const float carried : {-2.0f, -638.0f, -255.0f}) {
    ShapeRun shape(4242, 20, 3);
    shape.run.program.stage.cells.cellE = carried;
    shape.Run();
    ASSERT_EQ(shape.copies.size(), 1u);
    const Copy& copy = shape.copies.front();
    const std::uint8_t attribute = AttributeOf(static_cast<int>(carried));
    const int r = static_cast<int>(std::nearbyint(copy.size));
    EXPECT_EQ(shape.run.services.screen().at(static_cast<int>(copy.x) + r, static_cast<int>(copy.y)), attribute)
        << carried;
  }
}

}  // namespace
}  // namespace vgademo
