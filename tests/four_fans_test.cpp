// Four line fans and the sweeping erase: spoke counts and ends, where a key
// stops, when an erase comes, what it draws and what it does to the palette.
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

// One line as drawn, with the effect's counters at that moment.
struct SweepLine {
  float spokeEnd, passes, spacing;
  std::uint32_t pixels;
  std::uint64_t pollsBefore;
};

// An erase as it ended: when, with what new interval, and how many palette
// requests it made.
struct Erase {
  std::size_t linesBefore;
  float newInterval;
  int paletteRequests;
};

struct FourFansRun {
  FourFansRun() {
    run.services.SetScreenMode();
    run.platform.onRequest = [this](const Screen&, Request request, std::uint32_t pixels) {
      const Cells& c = run.program.stage.cells;
      if (request == Request::Line) {
        lines.push_back({c.cellE, c.cellH, c.cellC, pixels, run.platform.pollsMade});
      } else if (request == Request::PaletteChange) {
        if (erases.empty() || erases.back().linesBefore != lines.size()) erases.push_back({lines.size(), c.cellG, 0});
        ++erases.back().paletteRequests;
      }
    };
  }
  bool Run() { return run.RunEffect(Effect::FourFans); }

  TestRun run;
  std::vector<SweepLine> lines;
  std::vector<Erase> erases;
};

std::size_t Spokes(float span, float spacing) { return static_cast<std::size_t>(span / spacing) + 1; }
// The four fans of one pass with this spacing.
std::size_t PassLines(float spacing) { return 2 * Spokes(639, spacing) + 2 * Spokes(479, spacing); }
// The four black sweeps of an erase after a pass with this spacing.
std::size_t EraseLines(float spacing) {
  const float step = spacing == 1 ? 1 : spacing - 1;
  return 2 * Spokes(479, step) + 2 * Spokes(639, step);
}

// What the effect draws from a state and clock up to its first pass's
// spacing, when that pass erases after a run whose spacing was erasedAfter
// (0: the pass does not erase).
struct FirstPass {
  float interval, fanColour, spacing, edgeInset, hubOffset;
  float newInterval;
  std::vector<float> redLevels;
};
FirstPass DrawsOf(std::uint32_t state, float timer, float erasedAfter) {
  Generator g;
  g.set_state(state);
  FirstPass d{};
  d.interval = Floor(g.Rnd() * 10) + 1;
  g.Randomize(timer);
  if (erasedAfter != 0) {
    g.Randomize(timer);
    d.newInterval = Floor(g.Rnd() * 10) + 1;
    for (int i = 0; erasedAfter == 2 && i < 6; ++i) {
      g.Randomize(timer);
      d.redLevels.push_back(Floor(g.Rnd() * 63) + 1);
    }
  }
  d.fanColour = Floor(g.Rnd() * 15) + 1;
  d.spacing = Floor(g.Rnd() * 5) + 2;
  d.edgeInset = Floor(g.Rnd() * 200) + 1;
  d.hubOffset = Floor(g.Rnd() * 225);
  return d;
}

constexpr float kNoon = 43200;  // the test clock's default

std::optional<std::uint32_t> FindState(float erasedAfter, const std::function<bool(const FirstPass&)>& wanted) {
  for (std::uint32_t state = 0; state < (1u << 24); state += 97) {
    if (wanted(DrawsOf(state, kNoon, erasedAfter))) return state;
  }
  return std::nullopt;
}

TEST(FourFans, EachFanHasItsSpokesFromFirstToLastEnd) {
  struct Case {
    float spacing;
    float upperLast, rightLast, lowerLast, leftLast;
  };
  for (const Case& c : {Case{2, 639, 479, 2, 2}, Case{3, 640, 478, 1, 3}, Case{4, 637, 477, 4, 4},
                        Case{5, 636, 476, 5, 5}, Case{6, 637, 475, 4, 6}}) {
    SCOPED_TRACE(c.spacing);
    const std::optional<std::uint32_t> state = FindState(0, [&](const FirstPass& d) { return d.spacing == c.spacing; });
    ASSERT_TRUE(state);
    const FirstPass d = DrawsOf(*state, kNoon, 0);
    const std::size_t upper = Spokes(639, c.spacing), side = Spokes(479, c.spacing);

    FourFansRun run;
    run.run.services.generator().set_state(*state);
    run.run.program.stage.cells.cellH = 50;  // past every interval: no erase
    // As each fan ends: its hub and two of its spoke ends on the screen (the
    // first on-screen end and the last), with the colour the fan should have.
    struct Seen {
      std::uint8_t pixel, colour;
    };
    std::vector<Seen> seen;
    const float s = c.spacing;
    run.run.platform.onRequest = [&, record = run.run.platform.onRequest](const Screen& screen, Request request,
                                                                          std::uint32_t pixels) {
      record(screen, request, pixels);
      if (request != Request::Line) return;
      const std::size_t n = run.lines.size();
      const float inset = d.edgeInset, hub = d.hubOffset;
      const auto fanColour = AttributeOf(RoundToInt(run.run.program.stage.cells.cellF));
      const auto sideColour = AttributeOf(RoundToInt(run.run.program.fourFans.sideColour));
      const auto look = [&](float x, float y, std::uint8_t colour) {
        seen.push_back({screen.at(static_cast<int>(x), static_cast<int>(y)), colour});
      };
      if (n == upper) {
        look(320, 240 - hub, fanColour);
        look(1, inset, fanColour);
        look(c.upperLast == 640 ? 640 - s : c.upperLast, inset, fanColour);
      } else if (n == upper + side) {
        look(320 + hub, 240, sideColour);
        look(640 - inset, 1, sideColour);
        look(640 - inset, c.rightLast, sideColour);
      } else if (n == 2 * upper + side) {
        look(320, 240 + hub, fanColour);
        look(640 - s, 480 - inset, fanColour);
        look(c.lowerLast, 480 - inset, fanColour);
      } else if (n == PassLines(s)) {
        look(320 - hub, 240, sideColour);
        look(inset, 480 - s, sideColour);
        look(inset, c.leftLast, sideColour);
      }
    };
    // Up to the first poll of the second pass.
    run.run.platform.maxPolls = 2 * side + upper + 1;
    EXPECT_FALSE(run.Run());

    const std::vector<SweepLine>& l = run.lines;
    const float nextSpacing = run.run.program.stage.cells.cellC;
    ASSERT_EQ(l.size(), PassLines(s) + Spokes(639, nextSpacing));
    struct Fan {
      std::size_t first, count;
      float firstEnd, lastEnd;
    };
    const Fan fans[] = {{0, upper, 1, c.upperLast},
                        {upper, side, 1, c.rightLast},
                        {upper + side, upper, 640, c.lowerLast},
                        {2 * upper + side, side, 480, c.leftLast}};
    for (const Fan& fan : fans) {
      EXPECT_EQ(l[fan.first].spokeEnd, fan.firstEnd);
      EXPECT_EQ(l[fan.first + fan.count - 1].spokeEnd, fan.lastEnd);
    }
    // The upper fan is never polled; every other spoke follows its own poll.
    for (std::size_t i = 0; i < upper; ++i) ASSERT_EQ(l[i].pollsBefore, 0u);
    for (std::size_t i = upper; i < PassLines(s); ++i) ASSERT_EQ(l[i].pollsBefore, i - upper + 1);
    for (std::size_t i = PassLines(s); i < l.size(); ++i) ASSERT_EQ(l[i].pollsBefore, 2 * side + upper);

    ASSERT_EQ(seen.size(), 12u);
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].pixel, seen[i].colour) << "look " << i;
    EXPECT_EQ(seen[0].colour, AttributeOf(RoundToInt(d.fanColour)));

    const Cells& cells = run.run.program.stage.cells;
    EXPECT_EQ(cells.cellE, 1) << "the second pass's first right spoke was about to be drawn";
    EXPECT_EQ(cells.cellH, 52);
    EXPECT_EQ(cells.cellG, d.interval);
    EXPECT_GE(cells.cellI, 1);
    EXPECT_LE(cells.cellI, 200);
    EXPECT_TRUE(run.erases.empty());
  }
}

TEST(FourFans, AKeyStopsTheFanBeforeThePolledSpoke) {
  const std::optional<std::uint32_t> state = FindState(0, [](const FirstPass& d) { return d.spacing == 2; });
  ASSERT_TRUE(state);
  struct Case {
    std::uint64_t poll;
    float spokeEnd;
  };
  // Spacing 2: right fan polls 1..240, lower 241..560, left 561..800.
  for (const Case& c : {Case{1, 1}, Case{3, 5}, Case{241, 640}, Case{243, 636}, Case{561, 480}, Case{800, 2}}) {
    FourFansRun run;
    run.run.services.generator().set_state(*state);
    run.run.program.stage.cells.cellH = 50;
    run.run.platform.keys.insert({c.poll, testing::Char('x')});
    EXPECT_TRUE(run.Run());
    EXPECT_EQ(run.run.program.stage.cells.cellE, c.spokeEnd) << "poll " << c.poll;
    EXPECT_EQ(run.lines.size(), 320 + c.poll - 1) << "poll " << c.poll;
  }
}

TEST(FourFans, ErasesComeEveryIntervalPassesAndAreDrawnByTheSpacingBefore) {
  struct Case {
    const char* name;
    float passesAtEntry;
    float intervalAtEntry;  // 0: any
    bool erases;
  };
  const Case cases[] = {
      {"first run of the program", 0, 0, true},
      {"effect 9 left one below the interval", 4, 5, true},
      {"effect 9 left a count above the interval", 14, 6, false},
      {"effect 9 left the interval itself", 6, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::uint32_t> state = FindState(0, [&](const FirstPass& d) {
      return (c.intervalAtEntry == 0 && d.interval <= 3) || d.interval == c.intervalAtEntry;
    });
    ASSERT_TRUE(state);
    FourFansRun run;
    run.run.services.generator().set_state(*state);
    run.run.program.stage.cells.cellH = c.passesAtEntry;
    run.run.program.stage.cells.cellC = 3;  // effect 2's last spacing
    run.run.platform.maxPolls = 30000;
    run.Run();

    // Walk the passes: each erase comes exactly when the count reaches the
    // interval, draws its sweeps with the spacing of the pass before, and
    // turns attributes 10 to 15 red only when that spacing was 2.
    float passes = c.passesAtEntry;
    float interval = DrawsOf(*state, kNoon, 0).interval;
    float spacingBefore = 3;
    std::size_t at = 0, erasesSeen = 0, passesWalked = 0;
    const std::vector<SweepLine>& l = run.lines;
    while (at < l.size()) {
      passes += 1;
      if (passes == interval) {
        ASSERT_LT(erasesSeen, run.erases.size());
        const Erase& erase = run.erases[erasesSeen++];
        // Never polled, so an erase that has begun is always complete.
        const std::size_t sweep = EraseLines(spacingBefore);
        ASSERT_EQ(erase.linesBefore, at + sweep) << "pass " << passesWalked;
        EXPECT_EQ(erase.paletteRequests, spacingBefore == 2 ? 6 : 1);
        for (std::size_t i = at; i < at + sweep; ++i) {
          ASSERT_EQ(l[i].spacing, spacingBefore);
          ASSERT_EQ(l[i].passes, 0);
        }
        at += sweep;
        passes = 0;
        interval = erase.newInterval;
        ASSERT_GE(interval, 1);
        ASSERT_LE(interval, 10);
      }
      ASSERT_LT(at, l.size()) << "the unpolled upper fan follows every erase";
      const float spacing = l[at].spacing;
      const std::size_t fans = PassLines(spacing);
      for (std::size_t i = at; i < std::min(at + fans, l.size()); ++i) {
        ASSERT_EQ(l[i].passes, passes) << "pass " << passesWalked;
        ASSERT_EQ(l[i].spacing, spacing) << "pass " << passesWalked;
      }
      at += fans;
      spacingBefore = spacing;
      ++passesWalked;
    }
    EXPECT_GE(passesWalked, 20u);
    EXPECT_EQ(erasesSeen, run.erases.size());
    if (c.erases) {
      EXPECT_GE(erasesSeen, 2u);
    } else {
      EXPECT_EQ(erasesSeen, 0u);
      EXPECT_EQ(run.run.program.stage.cells.cellH, c.passesAtEntry + static_cast<float>(passesWalked));
    }
  }
}

TEST(FourFans, EraseInTheFirstPassUsesTheSpacingEffectTwoLeft) {
  struct Case {
    const char* name;
    float effectTwoSpacing;
    bool laterRun;      // the fan centre already set by an earlier run
    float nextSpacing;  // wanted for the fans drawn after the erase; 0: any
    std::uint32_t firstEraseLinePixels;
  };
  const Case cases[] = {
      // From (0, 0) to (1, 1): two pixels. From the centre: 320.
      {"program's first run radiates from the corner", 3, false, 2, 2},
      {"later run radiates from the centre", 4, true, 0, 320},
      {"spacing 2 turns attributes 10 to 15 red", 2, true, 3, 320},
      // A spacing of 1 would step the sweep by 0 and never end.
      {"spacing 1 sweeps by 1 and the pass goes on", 1, false, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::uint32_t> state = FindState(c.effectTwoSpacing, [&](const FirstPass& d) {
      return d.interval == 1 && (c.nextSpacing == 0 || d.spacing == c.nextSpacing);
    });
    ASSERT_TRUE(state);
    const FirstPass d = DrawsOf(*state, kNoon, c.effectTwoSpacing);

    FourFansRun run;
    run.run.services.generator().set_state(*state);
    run.run.program.stage.cells.cellC = c.effectTwoSpacing;
    if (c.laterRun) {
      run.run.program.fourFans.fanCentreX = 320;
      run.run.program.fourFans.fanCentreY = 240;
    }
    run.run.platform.maxPolls = 1;
    EXPECT_FALSE(run.Run()) << "reaches the right fan's first poll";

    const std::size_t sweep = EraseLines(c.effectTwoSpacing);
    ASSERT_EQ(run.lines.size(), sweep + Spokes(639, d.spacing));
    ASSERT_EQ(run.erases.size(), 1u);
    EXPECT_EQ(run.erases[0].linesBefore, sweep);
    EXPECT_EQ(run.erases[0].paletteRequests, c.effectTwoSpacing == 2 ? 6 : 1);
    EXPECT_EQ(run.erases[0].newInterval, d.newInterval);
    EXPECT_EQ(run.lines.front().pixels, c.firstEraseLinePixels);
    EXPECT_EQ(run.lines[sweep].spokeEnd, 1) << "the upper fan follows";
    EXPECT_EQ(run.run.program.stage.cells.cellC, d.spacing);
    EXPECT_EQ(run.run.program.stage.cells.cellH, 0);
    EXPECT_EQ(run.run.program.stage.cells.cellG, d.newInterval);

    const Palette& palette = run.run.services.screen().palette;
    for (std::size_t a = 0; a < 16; ++a) {
      if (a >= 10 && c.effectTwoSpacing == 2) {
        EXPECT_EQ(palette[a], (Rgb6{static_cast<std::uint8_t>(d.redLevels[a - 10]), 0, 0})) << a;
      } else {
        EXPECT_EQ(palette[a], kDefaultPalette[a]) << a;
      }
    }
  }
}

TEST(FourFans, ReachedByKeysInTheWholeProgram) {
  // Effect 1 polls at 1, effect 2 at 2; effect 3 polls first in its right
  // fan, at 3 and 4, and its third right spoke was about to be drawn.
  const testing::BinaryResult result =
      testing::RunVgademo({"--headless", "--keys", "1:a,2:b", "--max-polls", "5", "--report"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(testing::ReportNumber(result.out, "effect"), 3);
  const std::optional<double> spacing = testing::ReportNumber(result.out, "cellC");
  ASSERT_TRUE(spacing);
  EXPECT_GE(*spacing, 2);
  EXPECT_LE(*spacing, 6);
  EXPECT_EQ(testing::ReportNumber(result.out, "cellE"), 1 + 2 * *spacing);
  const std::optional<double> passes = testing::ReportNumber(result.out, "cellH");
  const std::optional<double> interval = testing::ReportNumber(result.out, "cellG");
  ASSERT_TRUE(passes && interval);
  // The first pass of the program's first run: counted 1, or 0 when it erased.
  EXPECT_TRUE(*passes == 1 || *passes == 0) << *passes;
  EXPECT_GE(*interval, 1);
  EXPECT_LE(*interval, 10);
}

}  // namespace
}  // namespace vgademo
