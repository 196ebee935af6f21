// Effect 12: the opening's rings and sweeps, the passes' random spacings, the
// ring colour that carries over to the next run and the sweep position left
// in cellE.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/test_platform.h"

namespace vgademo::testing {
namespace {

// Polls of the opening: 80 rings, a sweep of spacing 10 (225 lines), 80 black
// rings, a sweep of spacing 4 (561 lines); the first pass polls next.
constexpr std::uint64_t kFirstPassPoll = 80 + 225 + 80 + 561 + 1;

struct Ring {
  float radius, colour;
};
struct SweepLine {
  float pos, colour;
  std::uint32_t pixels;
};

// Every ring and sweep line with the effect's variables as it was drawn.
struct Recorder {
  std::vector<Ring> rings;
  std::vector<SweepLine> lines;
  std::vector<Request> kinds;

  void Attach(TestRun& run) {
    run.platform.onRequest = [this, &run](const Screen&, Request request, std::uint32_t pixels) {
      const RingsAndSweepsOwn& own = run.program.ringsAndSweeps;
      kinds.push_back(request);
      if (request == Request::Circle) rings.push_back({own.ringRadius, own.ringColour});
      // A pass's sweep draws in sweepColour, the opening's in ringColour.
      const bool inPass = run.platform.pollsMade >= kFirstPassPoll;
      if (request == Request::Line) {
        lines.push_back({run.program.stage.cells.cellE, inPass ? own.sweepColour : own.ringColour, pixels});
      }
    };
  }
};

// Lines per leg: a leg ends wherever sweepPos does not go on by one step.
std::vector<int> Legs(const std::vector<SweepLine>& lines, std::size_t first, std::size_t count, float step) {
  std::vector<int> legs;
  for (std::size_t i = first; i < first + count; ++i) {
    const bool goesOn = i > first && (lines[i].pos - lines[i - 1].pos == step || lines[i - 1].pos - lines[i].pos == step);
    if (goesOn) {
      ++legs.back();
    } else {
      legs.push_back(1);
    }
  }
  return legs;
}

TEST(RingsAndSweeps, OpeningDrawsCyclingRingsThenTheSameInBlackWithTwoSweeps) {
  TestRun run;
  Recorder recorder;
  recorder.Attach(run);
  run.platform.maxPolls = kFirstPassPoll;
  run.RunEffect(Effect::RingsAndSweeps);

  const std::vector<Request> entry(recorder.kinds.begin(), recorder.kinds.begin() + 3);
  EXPECT_EQ(entry, (std::vector<Request>{Request::ClearScreen, Request::SetScreenMode, Request::ClearScreen}));
  ASSERT_EQ(recorder.rings.size(), 160u);
  ASSERT_EQ(recorder.lines.size(), 225u + 561u);
  for (std::size_t i = 0; i < 80; ++i) {
    EXPECT_EQ(recorder.rings[i].radius, 5.0f * (i + 1));
    EXPECT_EQ(recorder.rings[i].colour, i % 16 + 1);  // 1..16 five times over
    EXPECT_EQ(recorder.rings[80 + i].radius, 5.0f * (i + 1));
    EXPECT_EQ(recorder.rings[80 + i].colour, 0);
  }
  EXPECT_EQ(Legs(recorder.lines, 0, 225, 10), (std::vector<int>{33, 48, 64, 48, 32}));
  EXPECT_EQ(Legs(recorder.lines, 225, 561, 4), (std::vector<int>{81, 120, 160, 120, 80}));
  const float sweepColour = recorder.lines[0].colour;
  EXPECT_TRUE(sweepColour >= 1 && sweepColour <= 15);
  for (std::size_t i = 0; i < 225; ++i) ASSERT_EQ(recorder.lines[i].colour, sweepColour);
  for (std::size_t i = 225; i < recorder.lines.size(); ++i) ASSERT_EQ(recorder.lines[i].colour, 0);
  // Leg 1 begins with the vertical line from (320, 1) down to the centre;
  // leg 4's lines start at x 1, 320 pixels from the centre (its first, from
  // y 480, is clipped).
  EXPECT_EQ(recorder.lines[0].pos, 320);
  EXPECT_EQ(recorder.lines[0].pixels, 240u);
  for (std::size_t i = 33 + 48 + 64 + 1; i < 33 + 48 + 64 + 48; ++i) ASSERT_EQ(recorder.lines[i].pixels, 320u) << i;
  // Both sweeps' leg 5 stops at 321, which stays in cellE.
  EXPECT_EQ(run.program.stage.cells.cellE, 321);
  EXPECT_EQ(run.program.ringsAndSweeps.ringColour, 0);
}

// The generator as the opening leaves it to the first pass, for a clock
// reading and a start state: the pass's three draws.
struct PassDraws {
  float radiusStep, maxRadius, sweepStep;
};

PassDraws DrawFirstPass(std::int32_t hundredths) {
  TestPlatform platform;
  platform.hundredths = hundredths;
  Services s(platform);
  s.Randomize(s.Timer());
  s.Rnd();  // the opening sweep's colour
  s.Randomize(s.Timer());
  s.Rnd();  // the passes' first sweep colour
  s.Randomize(s.Timer());
  const float radiusStep = Floor(s.Rnd() * 10) + 1;
  const float maxRadius = Floor(s.Rnd() * 400) + 1;
  return {radiusStep, maxRadius, Floor(s.Rnd() * 15) + 5};
}

TEST(RingsAndSweeps, PassRingsAndSweepLegsFollowTheirDraws) {
  struct Case {
    const char* name;
    float radiusStep, maxRadius, sweepStep;  // 0: any
    std::size_t rings;                       // 0: not checked
    float lastRadius;
    std::vector<int> legs;  // empty: not checked
  };
  const Case cases[] = {
      {"radius step 10 up to 1: one ring", 10, 1, 0, 1, 10, {}},
      {"radius step 1 up to 400: 400 rings", 1, 400, 0, 400, 400, {}},
      {"radius step 7 up to 400: the largest ring", 7, 400, 0, 58, 406, {}},
      {"sweep spacing 5", 0, 0, 5, 0, 0, {65, 96, 128, 96, 64}},
      {"sweep spacing 19", 0, 0, 19, 0, 0, {17, 26, 34, 26, 17}},
      {"sweep spacing 9: leg 3 ends where leg 4 starts", 0, 0, 9, 0, 0, {36, 54, 72, 54, 36}},
      {"sweep spacing 16: leg 1 ends where leg 2 starts", 0, 0, 16, 0, 0, {21, 30, 40, 30, 20}},
      {"sweep spacing 11: leg 5 stops at 309, short of 320", 0, 0, 11, 0, 0, {30, 44, 59, 44, 29}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first clock reading after noon whose first pass has these draws.
    std::int32_t hundredths = 4320000;
    PassDraws d{};
    for (;; ++hundredths) {
      d = DrawFirstPass(hundredths);
      if ((c.radiusStep == 0 || d.radiusStep == c.radiusStep) && (c.maxRadius == 0 || d.maxRadius == c.maxRadius) &&
          (c.sweepStep == 0 || d.sweepStep == c.sweepStep)) {
        break;
      }
    }
    TestRun run;
    run.platform.hundredths = hundredths;
    Recorder recorder;
    recorder.Attach(run);
    const int s = static_cast<int>(d.sweepStep);
    const std::size_t legLines = 320 / s + 479 / s + 639 / s + 479 / s + 318 / s + 5;
    const auto ringCount = static_cast<std::size_t>((static_cast<int>(d.maxRadius) + static_cast<int>(d.radiusStep) - 1) /
                                                    static_cast<int>(d.radiusStep));
    // Up to the second pass's first ring, which is not drawn.
    run.platform.maxPolls = kFirstPassPoll + ringCount + legLines + 2;
    run.RunEffect(Effect::RingsAndSweeps);

    ASSERT_EQ(recorder.rings.size(), 160 + ringCount);
    ASSERT_EQ(recorder.lines.size(), 786 + legLines);
    for (std::size_t j = 0; j < ringCount; ++j) {
      EXPECT_EQ(recorder.rings[160 + j].radius, d.radiusStep * (j + 1));
      EXPECT_EQ(recorder.rings[160 + j].colour, 1);  // pass 1
    }
    EXPECT_LT(recorder.rings.back().radius, d.maxRadius + d.radiusStep);
    EXPECT_GE(recorder.rings.back().radius, d.maxRadius);
    if (c.rings) {
      EXPECT_EQ(ringCount, c.rings);
      EXPECT_EQ(recorder.rings.back().radius, c.lastRadius);
    }
    const std::vector<int> legs = Legs(recorder.lines, 786, legLines, d.sweepStep);
    EXPECT_EQ(legs, (std::vector<int>{320 / s + 1, 479 / s + 1, 639 / s + 1, 479 / s + 1, 318 / s + 1}));
    if (!c.legs.empty()) {
      EXPECT_EQ(legs, c.legs);
    }
    // Leg 5 stops short of 320, where leg 1 began.
    EXPECT_EQ(run.program.stage.cells.cellE, 1 + (318 / s + 1) * s);
    EXPECT_LE(recorder.lines.back().pos, 319);
  }
}

TEST(RingsAndSweeps, SixteenPassesUseEverySweepColourOnceThenStartOver) {
  TestRun run;
  Recorder recorder;
  recorder.Attach(run);
  int clears = 0;
  std::vector<float> passSweepColours;
  float previousPass = 0;
  const auto record = run.platform.onRequest;
  run.platform.onRequest = [&](const Screen& screen, Request request, std::uint32_t pixels) {
    record(screen, request, pixels);
    const RingsAndSweepsOwn& own = run.program.ringsAndSweeps;
    if (request == Request::ClearScreen) ++clears;
    if (request == Request::SetScreenMode) {
      EXPECT_EQ(clears, 1) << "the mode is set at entry only";
    }
    if (clears == 2 && run.platform.pollsMade >= kFirstPassPoll && request == Request::Circle && own.ringColour != previousPass) {
      EXPECT_EQ(own.ringColour, previousPass + 1);
      previousPass = own.ringColour;
      passSweepColours.push_back(own.sweepColour);
    }
    // The start-over's first ring ends the test.
    if (clears == 3 && request == Request::Circle) throw RunEnded{EndReason::MaxPolls, 0};
  };
  run.platform.maxPolls = 20000;  // well past the sixteenth pass
  run.RunEffect(Effect::RingsAndSweeps);

  ASSERT_EQ(passSweepColours.size(), 16u);
  ASSERT_EQ(clears, 3);
  EXPECT_EQ(std::set<float>(passSweepColours.begin(), passSweepColours.end()).size(), 16u);
  for (std::size_t k = 1; k < 16; ++k) {
    EXPECT_EQ(passSweepColours[k], passSweepColours[k - 1] == 16 ? 1 : passSweepColours[k - 1] + 1);
  }
  // Arriving at 17, the coloured rings begin again at 1.
  EXPECT_EQ(recorder.rings.back().colour, 1);
  EXPECT_EQ(recorder.rings.back().radius, 5);
}

TEST(RingsAndSweeps, FirstRingGoesOnFromTheCarriedColour) {
  struct Case {
    float carried, first;
    std::uint8_t attribute;
  };
  for (const Case c : {Case{0, 1, 1}, {5, 6, 6}, {15, 16, 15}, {16, 1, 1}, {17, 1, 1}}) {
    SCOPED_TRACE(c.carried);
    TestRun run;
    run.program.ringsAndSweeps.ringColour = c.carried;
    run.platform.maxPolls = 2;
    run.RunEffect(Effect::RingsAndSweeps);
    EXPECT_EQ(run.program.ringsAndSweeps.ringColour, c.first);
    EXPECT_EQ(run.services.screen().at(325, 240), c.attribute);
  }
}

TEST(RingsAndSweeps, KeyLeavesRingColourAndSweepPosForTheNextRun) {
  struct Case {
    const char* name;
    std::uint64_t keyPoll;
    float ringColour;  // -1: the opening sweep's colour, 1..15
    float sweepPos;
  };
  for (const Case& c : {Case{"first ring", 1, 0, -2}, {"third ring", 3, 2, -2}, {"fourth line of the sweep", 84, -1, 350},
                        Case{"black rings", 316, 0, 321}, {"fifth line of the black sweep", 390, 0, 336},
                        Case{"first pass's poll", kFirstPassPoll, 0, 321}}) {
    SCOPED_TRACE(c.name);
    TestRun run;
    run.program.stage.cells.cellE = -2;  // as effect 10's wipe may leave it
    run.platform.keys.emplace(c.keyPoll, Char('x'));
    ASSERT_TRUE(run.RunEffect(Effect::RingsAndSweeps));
    const float left = run.program.ringsAndSweeps.ringColour;
    if (c.ringColour < 0) {
      EXPECT_TRUE(left >= 1 && left <= 15) << left;
    } else {
      EXPECT_EQ(left, c.ringColour);
    }
    EXPECT_EQ(run.program.stage.cells.cellE, c.sweepPos);

    // The next run's first ring takes the colour after the one left.
    run.platform.maxPolls = run.platform.pollsMade + 2;
    Recorder recorder;
    recorder.Attach(run);
    run.RunEffect(Effect::RingsAndSweeps);
    ASSERT_FALSE(recorder.rings.empty());
    EXPECT_EQ(recorder.rings[0].colour, left + 1);
  }
}

TEST(RingsAndSweeps, ReachedByElevenKeysInTheBinary) {
  std::string keys;
  for (int poll = 1; poll <= 11; ++poll) keys += (poll > 1 ? "," : "") + std::to_string(poll) + ":right";
  struct Case {
    std::uint64_t maxPolls;
    double sweepPos;
  };
  // Effect 12 polls first at 12: its 80 rings take polls 12..91, the sweep's
  // leg 1 starts at 92, and 317 is the first black ring's poll.
  for (const Case c : {Case{100, 400}, {317, 321}}) {
    const BinaryResult result =
        RunVgademo({"--headless", "--keys", keys, "--max-polls", std::to_string(c.maxPolls), "--report"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReportNumber(result.out, "effect"), 12);
    EXPECT_EQ(ReportNumber(result.out, "cellE"), c.sweepPos) << c.maxPolls;
  }
}

}  // namespace
}  // namespace vgademo::testing
