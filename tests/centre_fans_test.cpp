// Fans through the screen centre: their lines, their lengths, the clear after
// a fan in attribute 7, and the cells a key leaves for effect 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "sequencer/sequencer.h"
#include "support/run_binary.h"
#include "support/test_platform.h"

namespace vgademo {
namespace {

using testing::TestRun;

// One line as drawn, with the fan's settings at that moment.
struct FanLine {
  float oneX, oneY, twoX, twoY;
  float halfWidth, halfHeight, slideX, slideY, colour;
  std::uint32_t pixels;
};
using Fan = std::vector<FanLine>;

// Every line and clear effect 2 draws, split into fans.
struct FanRun {
  FanRun() {
    run.platform.onRequest = [this](const Screen& screen, Request request, std::uint32_t pixels) {
      if (request == Request::ClearScreen) clearsAfterFans.push_back(fans.size());
      if (request != Request::Line) return;
      const CentreFansOwn& own = run.program.centreFans;
      const Cells& c = run.program.stage.cells;
      const FanLine line{own.endOneX,    own.endOneY, own.endTwoX, own.endTwoY, own.halfWidth,
                         own.halfHeight, c.cellC,     c.cellD,     c.cellF,     pixels};
      // Ends still hold the line just drawn: a fan's first line is its start.
      if (line.oneX == 320 - line.halfWidth && line.oneY == 240 - line.halfHeight) {
        fans.emplace_back();
        litBeforeFan.push_back(static_cast<std::size_t>(
            std::count_if(screen.pixels.begin(), screen.pixels.end(), [](std::uint8_t p) { return p != 0; })));
      }
      fans.back().push_back(line);
    };
  }
  bool Run() { return run.RunEffect(Effect::CentreFans); }
  std::vector<Fan> CompleteFans() const {
    return fans.size() < 2 ? std::vector<Fan>{} : std::vector<Fan>(fans.begin(), fans.end() - 1);
  }

  TestRun run;
  std::vector<Fan> fans;
  std::vector<std::size_t> clearsAfterFans;  // fans begun when each clear came
  std::vector<std::size_t> litBeforeFan;     // lit pixels once each fan's first line is drawn
};

int CeilDiv(float a, float b) { return static_cast<int>(std::ceil(a / b)); }

// The draws of a fan that starts from this state and clock.
struct FanDraws {
  float halfWidth, halfHeight, slideX, slideY, colour;
};
FanDraws DrawsOf(std::uint32_t state, float timer) {
  Generator g;
  g.set_state(state);
  g.Randomize(timer);
  FanDraws d{};
  d.halfWidth = Floor(g.Rnd() * 300) + 1;
  d.halfHeight = Floor(g.Rnd() * 200) + 1;
  d.slideX = Floor(g.Rnd() * 4) + 1;
  d.slideY = Floor(g.Rnd() * 4) + 1;
  d.colour = Floor(g.Rnd() * 15) + 1;
  return d;
}

// A low byte and clock whose first fan draws what `wanted` asks for.
std::optional<testing::ClockSeed> FindFirstFan(const std::function<bool(const FanDraws&)>& wanted) {
  return testing::FindSeed(1000, [&](testing::ClockSeed seed) {
    return wanted(DrawsOf(seed.lowByte, static_cast<float>(static_cast<ext>(seed.hundredths) / 100)));
  });
}

TEST(CentreFans, EveryFanTurnsAboutTheCentreUntilALineWouldReachTheBorder) {
  FanRun run;
  run.run.platform.maxPolls = 6000;
  // A clock that moves on at every fan, for fans of every kind.
  const auto record = run.run.platform.onRequest;
  run.run.platform.onRequest = [&](const Screen& screen, Request request, std::uint32_t pixels) {
    record(screen, request, pixels);
    if (request == Request::Line) run.run.platform.hundredths = 4320000 + static_cast<std::int32_t>(run.fans.size());
  };
  run.Run();
  const std::vector<Fan> fans = run.CompleteFans();
  ASSERT_GE(fans.size(), 20u);
  for (const Fan& fan : fans) {
    const FanLine& first = fan.front();
    ASSERT_GE(first.halfWidth, 1);
    ASSERT_LE(first.halfWidth, 300);
    ASSERT_GE(first.halfHeight, 1);
    ASSERT_LE(first.halfHeight, 200);
    ASSERT_GE(first.slideX, 1);
    ASSERT_LE(first.slideX, 4);
    ASSERT_GE(first.slideY, 1);
    ASSERT_LE(first.slideY, 4);
    ASSERT_GE(first.colour, 1);
    ASSERT_LE(first.colour, 15);
    const int lines =
        std::min(CeilDiv(240 - first.halfHeight, first.slideY), CeilDiv(320 + first.halfWidth, first.slideX));
    ASSERT_EQ(fan.size(), static_cast<std::size_t>(lines));
    EXPECT_GE(lines, 10);
    EXPECT_LE(lines, 239);
    for (std::size_t k = 0; k < fan.size(); ++k) {
      const FanLine& line = fan[k];
      const float kf = static_cast<float>(k);
      ASSERT_EQ(line.oneX, 320 - (first.halfWidth - kf * first.slideX));
      ASSERT_EQ(line.twoX, 320 + (first.halfWidth - kf * first.slideX));
      ASSERT_EQ(line.oneY, 240 - (first.halfHeight + kf * first.slideY));
      ASSERT_EQ(line.twoY, 240 + (first.halfHeight + kf * first.slideY));
      ASSERT_EQ(line.colour, first.colour);
      // Wholly on the screen: nothing clipped off.
      const float dx = std::abs(line.twoX - line.oneX), dy = line.twoY - line.oneY;
      ASSERT_EQ(line.pixels, static_cast<std::uint32_t>(std::max(dx, dy)) + 1) << "fan line " << k;
    }
  }
  // The entry clear, then one after each fan in attribute 7 and no other.
  std::vector<std::size_t> expectedClears = {0};
  for (std::size_t i = 0; i < fans.size(); ++i) {
    if (fans[i].front().colour == 7) expectedClears.push_back(i + 1);
  }
  run.clearsAfterFans.resize(std::min(run.clearsAfterFans.size(), expectedClears.size()));
  EXPECT_EQ(run.clearsAfterFans, expectedClears);
  EXPECT_GT(expectedClears.size(), 1u) << "some fan was drawn in 7";
}

TEST(CentreFans, EachFanReseedsAndDrawsItsSettingsInOrder) {
  // Whatever the cells and the effect's own variables hold at entry, the same
  // generator state and clock draw the same fans.
  std::vector<std::vector<Fan>> runs;
  for (const float carried : {0.0f, 1.0f, -7.5f, 700.0f}) {
    FanRun run;
    run.run.services.generator().set_state(0x123456);
    run.run.program.stage.cells.cellC = carried;
    run.run.program.stage.cells.cellD = carried;
    run.run.program.stage.cells.cellF = carried;
    run.run.program.centreFans = {carried, carried, carried, carried, carried, carried};
    run.run.platform.maxPolls = 400;
    run.Run();
    ASSERT_GE(run.fans.size(), 2u);
    const FanDraws expected = DrawsOf(0x123456, run.run.services.Timer());
    const FanLine& first = run.fans.front().front();
    EXPECT_EQ(first.halfWidth, expected.halfWidth);
    EXPECT_EQ(first.halfHeight, expected.halfHeight);
    EXPECT_EQ(first.slideX, expected.slideX);
    EXPECT_EQ(first.slideY, expected.slideY);
    EXPECT_EQ(first.colour, expected.colour);
    // The second fan reseeds from the same clock; only the low byte has moved on.
    Generator afterFirst;
    afterFirst.set_state(0x123456);
    afterFirst.Randomize(run.run.services.Timer());
    for (int i = 0; i < 5; ++i) afterFirst.Rnd();
    const FanDraws second = DrawsOf(afterFirst.state(), run.run.services.Timer());
    EXPECT_EQ(run.fans[1].front().halfWidth, second.halfWidth);
    EXPECT_EQ(run.fans[1].front().halfHeight, second.halfHeight);
    EXPECT_EQ(run.fans[1].front().colour, second.colour);
    runs.push_back(run.fans);
  }
  for (const auto& fans : runs) {
    ASSERT_EQ(fans.size(), runs.front().size());
    for (std::size_t i = 0; i < fans.size(); ++i) EXPECT_EQ(fans[i].size(), runs.front()[i].size());
  }
}

TEST(CentreFans, NarrowAndTallFansEndWhereTheyShould) {
  struct Case {
    const char* name;
    std::function<bool(const FanDraws&)> wanted;
    std::size_t lines;  // 0: whatever the general rule gives
    float lastOneY, lastTwoY;
    std::size_t crossesAt;  // first line whose x ends have crossed; 0: none asked for
    bool endsByX;           // the x test ends the fan, one slide short of x = 0
  };
  const Case cases[] = {
      {"tallest fan, fastest opening", [](const FanDraws& d) { return d.halfHeight == 200 && d.slideY == 4; }, 10, 4,
       476, 0, false},
      {"narrowest fan crosses over at once", [](const FanDraws& d) { return d.halfWidth == 1 && d.slideX >= 2; }, 0, 0,
       0, 1, false},
      {"narrow fan, slowest slide", [](const FanDraws& d) { return d.halfWidth == 3 && d.slideX == 1; }, 0, 0, 0, 4,
       false},
      {"x ends would reach the border exactly",
       [](const FanDraws& d) {
         return static_cast<int>(320 + d.halfWidth) % static_cast<int>(d.slideX) == 0 &&
                CeilDiv(320 + d.halfWidth, d.slideX) < CeilDiv(240 - d.halfHeight, d.slideY);
       },
       0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<testing::ClockSeed> found = FindFirstFan(c.wanted);
    ASSERT_TRUE(found);
    FanRun run;
    testing::Prepare(run.run, *found);
    run.run.platform.maxPolls = 250;
    run.Run();
    ASSERT_GE(run.fans.size(), 2u);
    const Fan& fan = run.fans.front();
    if (c.lines) {
      EXPECT_EQ(fan.size(), c.lines);
      EXPECT_EQ(fan.back().oneY, c.lastOneY);
      EXPECT_EQ(fan.back().twoY, c.lastTwoY);
    }
    if (c.endsByX) {
      EXPECT_EQ(fan.size(), static_cast<std::size_t>((320 + fan.front().halfWidth) / fan.front().slideX));
      EXPECT_EQ(fan.back().twoX, fan.front().slideX);
      EXPECT_EQ(fan.back().oneX, 640 - fan.front().slideX);
    }
    if (c.crossesAt) {
      // From the crossing on, every line leans the other way.
      for (std::size_t k = 0; k < fan.size(); ++k) {
        EXPECT_EQ(fan[k].oneX > fan[k].twoX, k >= c.crossesAt) << "line " << k;
      }
    }
  }
}

TEST(CentreFans, OnlyAFinishedFanInSevenClearsTheScreen) {
  const std::optional<testing::ClockSeed> found = FindFirstFan([](const FanDraws& d) { return d.colour == 7; });
  ASSERT_TRUE(found);

  // Finished: the whole fan, a clear, and the next fan on a black screen.
  FanRun finished;
  testing::Prepare(finished.run, *found);
  finished.run.platform.maxPolls = 250;
  finished.Run();
  ASSERT_GE(finished.fans.size(), 2u);
  ASSERT_GE(finished.clearsAfterFans.size(), 2u);
  EXPECT_EQ(finished.clearsAfterFans[1], 1u);
  EXPECT_EQ(finished.litBeforeFan[1], finished.fans[1].front().pixels);

  // Interrupted at the fan's third poll: two lines, no clear, the fan's
  // settings left in the cells.
  FanRun interrupted;
  testing::Prepare(interrupted.run, *found);
  interrupted.run.platform.keys.insert({3, testing::Char('q')});
  EXPECT_TRUE(interrupted.Run());
  EXPECT_EQ(interrupted.run.program.stage.lastKey, "q");
  ASSERT_EQ(interrupted.fans.size(), 1u);
  EXPECT_EQ(interrupted.fans.front().size(), 2u);
  EXPECT_EQ(interrupted.clearsAfterFans, std::vector<std::size_t>{0});
  const FanLine& first = finished.fans.front().front();
  EXPECT_EQ(interrupted.run.program.stage.cells.cellC, first.slideX);
  EXPECT_EQ(interrupted.run.program.stage.cells.cellD, first.slideY);
  EXPECT_EQ(interrupted.run.program.stage.cells.cellF, 7);
}

TEST(CentreFans, ReachedByAKeyInTheWholeProgram) {
  // Poll 1 is effect 1's; effect 2 polls at 2, 3 and 4 and has drawn two lines.
  const testing::BinaryResult result =
      testing::RunVgademo({"--headless", "--keys", "1:a", "--max-polls", "4", "--report"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(testing::ReportNumber(result.out, "effect"), 2);
  EXPECT_EQ(testing::ReportNumber(result.out, "polls"), 4);
  // The only draws since the fan's reseed are its five: find the low byte
  // that leads from the reseed to the reported state and compare the settings.
  const std::optional<double> state = testing::ReportNumber(result.out, "rnd_state");
  ASSERT_TRUE(state);
  std::optional<FanDraws> drawn;
  for (std::uint32_t low = 0; low < 256; ++low) {
    Generator g;
    g.set_state(low);
    g.Randomize(43200.0f);  // the headless clock stands at 12:00:00.00
    for (int i = 0; i < 5; ++i) g.Rnd();
    if (g.state() == static_cast<std::uint32_t>(*state)) drawn = DrawsOf(low, 43200.0f);
  }
  ASSERT_TRUE(drawn);
  EXPECT_EQ(testing::ReportNumber(result.out, "cellC"), drawn->slideX);
  EXPECT_EQ(testing::ReportNumber(result.out, "cellD"), drawn->slideY);
  EXPECT_EQ(testing::ReportNumber(result.out, "cellF"), drawn->colour);
}

}  // namespace
}  // namespace vgademo
