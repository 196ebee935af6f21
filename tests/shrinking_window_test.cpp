// The shrinking window: phases of 399 lines and 399 circles, the stepping line
// colours, the black window painted at every phase change, its closing and the
// edges carried across runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "sequencer/sequencer.h"
#include "support/run_binary.h"
#include "support/test_platform.h"

namespace vgademo {
namespace {

using testing::TestRun;

// One request with the effect's variables as they stood right after it.
struct Drawn {
  // Drawn is filled by position in WindowRun's recorder, so the order of these fields must match
  // the initialiser there.
  Request request;
  std::uint32_t pixels;
  std::uint64_t poll;  // polls made before it
  float passCount, colour, pause;
  float x1, y1, x2, y2;  // line ends, or circle centre and radius in x1, y1, x2
  int endPixel;          // attribute at the line's first end, -1 when off the screen
};

// Records each request along with the effect's variables at that moment. The callback captures
// this object's address, so a WindowRun must stay where it was built: a copy's callback would
// still write to the original.
struct WindowRun {
  WindowRun() {
    run.platform.onRequest = [this](const Screen& screen, Request request, std::uint32_t pixels) {
      const Cells& c = run.program.stage.cells;
      const ShrinkingWindowOwn& own = run.program.shrinkingWindow;
      Drawn d{request, pixels, run.platform.pollsMade, own.phasePassCount, c.cellF, c.cellO, 0, 0, 0, 0, -1};
      // The pass count is 0 while the window is being filled and at least 1 for a random line,
      // which is how the two uses of Request::Line are told apart.
      if (request == Request::Line && own.phasePassCount > 0) {
        d.x1 = c.cellA;
        d.y1 = c.cellB;
        d.x2 = own.lineX2;
        d.y2 = own.lineY2;
        // Line ends run up to 640 and 480, one past the last column and row, so they are checked
        // before the pixel is read. They start at 1, so no lower check is needed.
        if (d.x1 < kScreenWidth && d.y1 < kScreenHeight) d.endPixel = screen.at(static_cast<int>(d.x1), static_cast<int>(d.y1));
      } else if (request == Request::Circle) {
        d.x1 = c.cellJ;
        d.y1 = c.cellK;
        d.x2 = c.cellC;
      }
      drawn.push_back(d);
    };
  }
  // True when a key ended the effect, false when the poll limit did.
  bool Run() { return run.RunEffect(Effect::ShrinkingWindow); }
  // The random lines, without the window fills (drawn while the pass count is 0).
  std::vector<Drawn> Lines() const {
    std::vector<Drawn> lines;
    for (const Drawn& d : drawn) {
      if (d.request == Request::Line && d.passCount > 0) lines.push_back(d);
    }
    return lines;
  }
  // The poll number picks out one window step: 0 is the step made on entry, 400 the one that ends
  // the first line phase.
  std::vector<Drawn> Fills(std::uint64_t poll) const {
    std::vector<Drawn> fills;
    for (const Drawn& d : drawn) {
      if (d.request == Request::Line && d.passCount == 0 && d.poll == poll) fills.push_back(d);
    }
    return fills;
  }

  TestRun run;
  std::vector<Drawn> drawn;
};

// The four edge steps a window step draws from this generator state and clock.
struct Steps {
  float top, bottom, left, right;
};
// Repeats the effect's own draws: reseed from the clock, then top, bottom, left and right in that
// order. Changing the order would hand each edge another edge's number. A draw of 0.5 gives
// Floor(75) + 1 = 76, and the range is 1 to 150.
Steps StepsOf(std::uint32_t state, float timer) {
  Generator g;
  g.set_state(state);
  g.Randomize(timer);
  Steps steps{};
  steps.top = Floor(g.Rnd() * 150) + 1;
  steps.bottom = Floor(g.Rnd() * 150) + 1;
  steps.left = Floor(g.Rnd() * 150) + 1;
  steps.right = Floor(g.Rnd() * 150) + 1;
  return steps;
}

TEST(ShrinkingWindow, PhasesAlternate399FiguresEach) {
  WindowRun window;
  // Poll 1201 ends the run, leaving 1200 whole passes: a line phase, a circle phase and another
  // line phase.
  window.run.platform.maxPolls = 1201;
  window.Run();
  const std::vector<Drawn>& drawn = window.drawn;
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].request, Request::ClearScreen);
  EXPECT_EQ(drawn[1].request, Request::SetScreenMode);

  // Requests made before the first poll are filed under 0, which the loop below leaves out.
  std::map<std::uint64_t, std::vector<Drawn>> byPoll;
  for (const Drawn& d : drawn) byPoll[d.poll].push_back(d);
  for (std::uint64_t poll = 1; poll <= 1200; ++poll) {
    SCOPED_TRACE(poll);
    // Indexing gives an empty list for a poll without requests, so such a pass fails the size
    // checks but is accepted as a pass 400.
    const std::vector<Drawn>& pass = byPoll[poll];
    // Passes count from 1 within a phase: poll 400 gives 400 and poll 401 gives 1. In the next
    // line, 400 / 400 = 1 is odd, so poll 401 opens the circle phase, and 801 returns to lines.
    const std::uint64_t inPhase = (poll - 1) % 400 + 1;
    const bool linePhase = (poll - 1) / 400 % 2 == 0;
    if (inPhase == 400) {
      // Pass 400 draws no figure: only the next window's fill or a clear.
      for (const Drawn& d : pass) {
        ASSERT_TRUE(d.request == Request::ClearScreen || (d.request == Request::Line && d.passCount == 0));
      }
    } else if (linePhase) {
      // 30 pauses and then the line. The pause counter stands at 31 once its loop is done, as
      // checked below.
      ASSERT_EQ(pass.size(), 31u);
      for (std::size_t i = 0; i < 30; ++i) ASSERT_EQ(pass[i].request, Request::PauseTurn);
      const Drawn& line = pass[30];
      ASSERT_EQ(line.request, Request::Line);
      EXPECT_EQ(line.passCount, static_cast<float>(inPhase));
      EXPECT_EQ(line.pause, 31);
      for (const float x : {line.x1, line.x2}) EXPECT_TRUE(x >= 1 && x <= 640) << x;
      for (const float y : {line.y1, line.y2}) EXPECT_TRUE(y >= 1 && y <= 480) << y;
    } else {
      ASSERT_EQ(pass.size(), 1u);
      const Drawn& circle = pass[0];
      ASSERT_EQ(circle.request, Request::Circle);
      EXPECT_TRUE(circle.x1 >= 1 && circle.x1 <= 640) << circle.x1;
      EXPECT_TRUE(circle.y1 >= 1 && circle.y1 <= 480) << circle.y1;
      EXPECT_TRUE(circle.x2 >= 1 && circle.x2 <= 100) << circle.x2;
      EXPECT_TRUE(circle.colour >= 1 && circle.colour <= 15) << circle.colour;
    }
  }
  EXPECT_EQ(window.Lines().size(), 2u * 399u);
  EXPECT_EQ(window.run.platform.Count(Request::Circle), 399u);
}

TEST(ShrinkingWindow, LineColoursStepOnFromTheCarriedColour) {
  for (const float carried : {0.0f, 7.0f, 15.0f}) {
    SCOPED_TRACE(carried);
    WindowRun window;
    window.run.program.stage.cells.cellF = carried;
    // Poll 40 ends the run before its line, leaving 39 lines, enough for the colour to pass 15 at
    // least twice from each start.
    window.run.platform.maxPolls = 40;
    window.Run();
    const std::vector<Drawn> lines = window.Lines();
    ASSERT_EQ(lines.size(), 39u);
    float expected = carried;
    for (const Drawn& line : lines) {
      expected = expected == 15 ? 0 : expected + 1;
      ASSERT_EQ(line.colour, expected);
      // Every sixteenth line is black and erases what it crosses.
      if (line.endPixel >= 0) {
        ASSERT_EQ(line.endPixel, static_cast<int>(expected));
      }
    }
  }
}

TEST(ShrinkingWindow, LinesAfterACirclePhaseGoOnFromTheLastCircle) {
  WindowRun window;
  // Polls 801 and 802 draw the first two lines after the circles; poll 803 ends the run.
  window.run.platform.maxPolls = 803;
  window.Run();
  float lastCircleColour = -1;
  for (const Drawn& d : window.drawn) {
    if (d.request == Request::Circle) lastCircleColour = d.colour;
  }
  const std::vector<Drawn> lines = window.Lines();
  ASSERT_EQ(lines.size(), 399u + 2u);
  // Lines and circles share cellF, so the circle's drawn colour is where the lines resume: after a
  // circle in 15 come lines in 0 and 1.
  EXPECT_EQ(lines[399].colour, lastCircleColour == 15 ? 0 : lastCircleColour + 1);
  EXPECT_EQ(lines[400].colour, lines[399].colour == 15 ? 0 : lines[399].colour + 1);
}

TEST(ShrinkingWindow, WindowIsPaintedBlackAndOnlyTheFrameSurvives) {
  WindowRun window;
  std::vector<std::uint8_t> beforeStep;
  // Copied before the callback is replaced, so that the new one can still pass every request to
  // the recorder.
  const auto record = window.run.platform.onRequest;
  window.run.platform.onRequest = [&](const Screen& screen, Request request, std::uint32_t pixels) {
    record(screen, request, pixels);
    // Poll 399 draws the last line of the phase, so this snapshot holds the picture just before
    // the window step at poll 400.
    if (window.run.platform.pollsMade == 399 && request == Request::Line) beforeStep.assign(screen.pixels.begin(), screen.pixels.end());
  };
  // Lets the step at poll 400 finish and stops before the first circle could disturb the picture.
  window.run.platform.maxPolls = 401;
  window.Run();
  const ShrinkingWindowOwn& own = window.run.program.shrinkingWindow;

  // The first window, on the cleared screen, is at least 341 by 181 pixels.
  const std::vector<Drawn> first = window.Fills(0);
  // With the largest steps, left is 150 and right 640 - 150 = 490, which makes 341 columns; top
  // 150 and bottom 330 make 181 rows.
  ASSERT_GE(first.size(), 341u);
  EXPECT_GE(first.front().pixels, 181u);

  // The second, after 399 lines, is the first one that shows.
  const std::vector<Drawn> second = window.Fills(400);
  // Two steps can move top as far as 300 and bottom as far as 180, so the window could have
  // closed. In that case there is no fill to measure.
  ASSERT_FALSE(second.empty()) << "the window closed at the second step";
  const int top = static_cast<int>(own.windowTop), bottom = static_cast<int>(own.windowBottom);
  const int left = static_cast<int>(own.windowLeft), right = static_cast<int>(own.windowRight);
  // One vertical line per column, with both the left and the right edge painted.
  EXPECT_EQ(second.size(), static_cast<std::size_t>(right - left + 1));
  EXPECT_EQ(window.run.program.stage.cells.cellE, right + 1) << "the first column past the fill";
  ASSERT_EQ(beforeStep.size(), std::size_t{kScreenWidth} * kScreenHeight);
  const Screen& screen = window.run.services.screen();
  int litBefore = 0, changedOutside = 0, litInside = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const std::uint8_t was = beforeStep[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)];
      const bool inside = x >= left && x <= right && y >= top && y <= bottom;
      if (inside && was != 0) ++litBefore;
      if (inside && screen.at(x, y) != 0) ++litInside;
      if (!inside && screen.at(x, y) != was) ++changedOutside;
    }
  }
  // Without lit pixels inside beforehand, finding none afterwards would prove nothing.
  EXPECT_GT(litBefore, 0) << "the lines reached into the window";
  EXPECT_EQ(litInside, 0);
  EXPECT_EQ(changedOutside, 0);
}

TEST(ShrinkingWindow, WindowStepAtItsEdges) {
  // The steps the entry's window step draws on a fresh run.
  TestRun probe;
  // The probe starts with the same generator state and clock as each run below, so its steps are
  // the ones those runs will draw on entry.
  const Steps steps = StepsOf(probe.services.generator().state(), probe.services.Timer());
  // Bottom and right restart from full size, so their positions after the step are known. The
  // cases then choose the carried top or left to land on them: with a top step of 60 and a bottom
  // step of 80, height is 400, a carried top of 340 leaves one row and 341 closes the window.
  const float height = 480 - steps.bottom, width = 640 - steps.right;
  struct Case {
    const char* name;
    float carriedTop, carriedLeft;
    bool closes;
    // Expected number of fill lines, and below it the pixels in each; both are 0 when the window
    // closes.
    std::size_t columns;
    std::uint32_t columnPixels;
  };
  const Case cases[] = {
      {"top meets bottom: one row", height - steps.top, 0, false,
       static_cast<std::size_t>(width - steps.left + 1), 1},
      {"top passes bottom", height - steps.top + 1, 0, true, 0, 0},
      {"left meets right: one column", 0, width - steps.left, false, 1,
       static_cast<std::uint32_t>(height - steps.top + 1)},
      {"left passes right", 0, width - steps.left + 1, true, 0, 0},
      {"top carried at 480", 480, 0, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowRun window;
    window.run.program.shrinkingWindow.windowTop = c.carriedTop;
    window.run.program.shrinkingWindow.windowLeft = c.carriedLeft;
    // A fill would leave cellE one past the right edge, so finding -7 afterwards shows that no
    // fill loop ran.
    window.run.program.stage.cells.cellE = -7;
    // The entry's window step comes before the first poll, so this run contains that step and no
    // figure.
    window.run.platform.maxPolls = 1;
    window.Run();
    const ShrinkingWindowOwn& own = window.run.program.shrinkingWindow;
    const std::vector<Drawn> fills = window.Fills(0);
    if (c.closes) {
      // Cleared again and back to full size, with no fill.
      EXPECT_EQ(window.run.platform.Count(Request::ClearScreen), 2u);
      EXPECT_TRUE(fills.empty());
      EXPECT_EQ(own.windowTop, 0);
      EXPECT_EQ(own.windowBottom, 480);
      EXPECT_EQ(own.windowLeft, 0);
      EXPECT_EQ(own.windowRight, 640);
      EXPECT_EQ(window.run.program.stage.cells.cellE, -7);
    } else {
      EXPECT_EQ(window.run.platform.Count(Request::ClearScreen), 1u);
      ASSERT_EQ(fills.size(), c.columns);
      for (const Drawn& fill : fills) EXPECT_EQ(fill.pixels, c.columnPixels);
    }
  }
}

TEST(ShrinkingWindow, KeyEndsTheRunAndTheNextRunNarrowsTheCarriedEdges) {
  TestRun run;
  // Passes 1 and 2 each make 30 pauses and a line; the key at poll 3 ends the effect before a
  // third.
  run.platform.keys.emplace(3, testing::Char('x'));
  ASSERT_TRUE(run.RunEffect(Effect::ShrinkingWindow));
  EXPECT_EQ(run.program.stage.lastKey, "x");
  EXPECT_EQ(run.platform.Count(Request::PauseTurn), 60u);
  EXPECT_EQ(run.program.stage.cells.cellO, 31);
  std::size_t lines = 0;
  // Lines with no poll before them are the entry's window fill and are left out.
  for (const testing::RecordedRequest& r : run.platform.requests) lines += r.request == Request::Line && r.pollsBefore > 0;
  EXPECT_EQ(lines, 2u) << "the key came before the third line";

  // A copy, since the second run changes the live edges.
  const ShrinkingWindowOwn left = run.program.shrinkingWindow;
  // The poll count goes on across runs, so the limit is set one above it to stop the second run at
  // its first poll.
  run.platform.maxPolls = run.platform.pollsMade + 1;
  ASSERT_FALSE(run.RunEffect(Effect::ShrinkingWindow));
  const ShrinkingWindowOwn& own = run.program.shrinkingWindow;
  // Top and left go on from the last run; bottom and right start again at 480 and 640.
  EXPECT_EQ(own.windowTop, left.windowTop + own.topStep);
  EXPECT_EQ(own.windowLeft, left.windowLeft + own.leftStep);
  // The bottom step is read from the shared cellI, while the other three steps are kept in
  // ShrinkingWindowOwn.
  EXPECT_EQ(own.windowBottom, 480 - run.program.stage.cells.cellI);
  EXPECT_EQ(own.windowRight, 640 - own.rightStep);
}

TEST(ShrinkingWindow, ReachedByKeysContinuesEffectFivesColour) {
  // Effects 1 to 5 each take one typed-ahead key at their first poll.
  const testing::BinaryResult atFive =
      testing::RunVgademo({"--headless", "--keys", "1:a,1:b,1:c,1:d", "--max-polls", "5", "--report"});
  ASSERT_EQ(atFive.status, 0) << atFive.err;
  ASSERT_EQ(testing::ReportNumber(atFive.out, "effect"), 5);
  const std::optional<double> trailColour = testing::ReportNumber(atFive.out, "cellF");
  ASSERT_TRUE(trailColour);

  // Polls 6, 7 and 8 draw three lines; the run ends at poll 9.
  const testing::BinaryResult atSix =
      testing::RunVgademo({"--headless", "--keys", "1:a,1:b,1:c,1:d,1:e", "--max-polls", "9", "--report"});
  ASSERT_EQ(atSix.status, 0) << atSix.err;
  EXPECT_EQ(testing::ReportNumber(atSix.out, "effect"), 6);
  // Three lines advance the colour three times, wrapping after 15: an inherited 14 goes 15, 0, 1,
  // and (14 + 3) % 16 = 1.
  EXPECT_EQ(testing::ReportNumber(atSix.out, "cellF"), static_cast<int>(*trailColour + 3) % 16);
  EXPECT_EQ(testing::ReportNumber(atSix.out, "cellO"), 31);
  const std::optional<double> fillEnd = testing::ReportNumber(atSix.out, "cellE");
  ASSERT_TRUE(fillEnd);
  // The first window cannot close from fresh edges, so cellE is one past a right edge of 490 to
  // 639.
  EXPECT_GE(*fillEnd, 491);
  EXPECT_LE(*fillEnd, 640);
}

}  // namespace
}  // namespace vgademo
