// The display, keyboard and clock services: the details effects depend on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "services/services.h"
#include "support/test_platform.h"

namespace vgademo {
namespace {

using testing::Char;
using testing::Extended;
using testing::FaultOf;
using testing::TestPlatform;

// The constructor enters graphics mode once, so these tests begin on a cleared screen with the
// default palette. Tests that need a Services before its first mode selection must build their
// own, as the ScreenMode test does.
class ServicesTest : public ::testing::Test {
 protected:
  ServicesTest() { s.SetScreenMode(); }

  std::uint8_t At(int x, int y) const { return s.screen().at(x, y); }
  // Counts attributes other than 0, so anything drawn in colour 0 lowers the count or leaves it
  // alone.
  int Lit() const {
    int count = 0;
    for (const std::uint8_t p : s.screen().pixels) count += p != 0;
    return count;
  }

  // Must stay declared before s: members are built in declaration order, and s is constructed from
  // the platform.
  TestPlatform platform;
  Services s{platform};
};

TEST(Screen, SixBitChannelsWidenRounded) {
  for (int level = 0; level < 64; ++level) {
    // Rounding and truncating differ here: level 13 gives 13 * 255 / 63 = 52.6, which must become
    // 53.
    EXPECT_EQ(WidenChannel(static_cast<std::uint8_t>(level)), std::lround(level * 255.0 / 63)) << level;
  }
  EXPECT_EQ(WidenChannel(42), 170);
  EXPECT_EQ(WidenChannel(63), 255);
}

TEST_F(ServicesTest, ColourArgumentsTakeTheLowEightBits) {
  struct Case {
    int colour;
    std::uint8_t attribute;
  };
  // The low byte is read as unsigned and values above 15 draw as 15: -2 is 254 and gives 15, 257
  // gives 1, -32768 gives 0. The 256 case follows one that left 15 behind, so reading 0 proves
  // that the pixel was really written.
  for (const Case c : {Case{16, 15}, {256, 0}, {-1, 15}, {-2, 15}, {255, 15}, {257, 1}, {7, 7}, {0, 0}, {-32768, 0}}) {
    s.DrawLine(10, 10, 20, 10, c.colour);
    EXPECT_EQ(At(15, 10), c.attribute) << "line colour " << c.colour;
    s.FillBox(30, 30, 31, 31, c.colour);
    EXPECT_EQ(At(31, 31), c.attribute) << "box colour " << c.colour;
    s.PlotPixel(5, 5, c.colour);
    EXPECT_EQ(At(5, 5), c.attribute) << "pixel colour " << c.colour;
  }
  s.PlotPixel(6, 6);
  EXPECT_EQ(At(6, 6), 15);
}

TEST_F(ServicesTest, LinesIncludeBothEndsAndClipAtTheEdges) {
  s.DrawLine(3, 4, 9, 7, 2);
  EXPECT_EQ(At(3, 4), 2);
  EXPECT_EQ(At(9, 7), 2);
  // Columns 3 to 9 make 7 pixels; the y span of 3 is the shorter axis and adds none.
  EXPECT_EQ(Lit(), 7);  // one pixel per column of the longer axis

  s.ClearScreen();
  s.DrawLine(-100, 240, 800, 240, 3);  // across and beyond both sides
  EXPECT_EQ(Lit(), 640);
  EXPECT_EQ(At(0, 240), 3);
  EXPECT_EQ(At(639, 240), 3);

  s.ClearScreen();
  s.DrawLine(-50, -50, -10, 600, 4);  // wholly left of the screen
  s.DrawLine(700, -5, 900, -1, 4);    // wholly above and right
  EXPECT_EQ(Lit(), 0);

  s.ClearScreen();
  s.DrawLine(-20, -20, 700, 700, 5);  // through a corner, both ends cut
  EXPECT_EQ(At(0, 0), 5);
  EXPECT_EQ(At(479, 479), 5);
  // The line follows x = y, so the screen height cuts it: (0, 0) to (479, 479) is 480 pixels.
  EXPECT_EQ(Lit(), 480);
}

TEST_F(ServicesTest, CoordinatesRoundToEvenAndWrapAtSixteenBits) {
  s.PlotPixel(2.5f, 3.5f, 9);  // ties to even: (2, 4)
  EXPECT_EQ(At(2, 4), 9);
  s.PlotPixel(65536 + 100, 100, 9);  // the low 16 bits are 100
  EXPECT_EQ(At(100, 100), 9);
  s.PlotPixel(65535, 100, 9);  // reads as -1: off the screen
  EXPECT_EQ(Lit(), 2);
  // 3e9 is beyond the signed 32-bit maximum of 2147483647 and infinity has no integer value, so
  // both fault instead of wrapping as 65636 does above.
  EXPECT_EQ(FaultOf([&] { s.PlotPixel(3e9f, 0, 1); }), Fault::Overflow);
  EXPECT_EQ(FaultOf([&] { s.DrawLine(0, 0, std::numeric_limits<float>::infinity(), 0, 1); }), Fault::Overflow);
}

TEST_F(ServicesTest, FillBoxOrdersCornersAndCutsAtTheScreen) {
  s.FillBox(20, 30, 10, 5, 6);
  // Has to be a copy, because the clear that follows wipes the live screen.
  const Screen reversed = s.screen();
  s.ClearScreen();
  s.FillBox(10, 5, 20, 30, 6);
  EXPECT_EQ(s.screen().pixels, reversed.pixels);
  // Both corners belong to the box: columns 10 to 20 are 11 and rows 5 to 30 are 26.
  EXPECT_EQ(Lit(), 11 * 26);

  s.ClearScreen();
  s.FillBox(630, 470, 700, 500, 1);
  EXPECT_EQ(Lit(), 10 * 10);
  s.FillBox(-10, -10, -1, 100, 1);  // wholly off
  EXPECT_EQ(Lit(), 10 * 10);
}

TEST_F(ServicesTest, BoxOutlineHasFourSides) {
  s.DrawBox(10, 10, 14, 13, 7);
  // Two rows of 5 pixels, plus the two sides in rows 11 and 12, which the horizontal sides do not
  // cover.
  EXPECT_EQ(Lit(), 2 * 5 + 2 * 2);
  EXPECT_EQ(At(12, 11), 0);
  s.ClearScreen();
  s.DrawBox(-5, -5, 5, 5, 7);  // only the right and bottom sides show
  // The right side shows rows 0 to 5, 6 pixels; the bottom adds columns 0 to 4, since the corner
  // (5, 5) is already counted.
  EXPECT_EQ(Lit(), 6 + 5);
}

TEST_F(ServicesTest, CircleFollowsTheMidpointSteps) {
  s.DrawCircle(100, 100, 0.4f, 3);  // rounds to 0: the centre alone
  EXPECT_EQ(Lit(), 1);
  EXPECT_EQ(At(100, 100), 3);

  s.ClearScreen();
  s.DrawCircle(100, 100, 2.5f, 3);  // ties to even: radius 2
  const int expected[][2] = {{2, 0}, {2, 1}, {1, 2}, {0, 2}};
  for (const auto& p : expected) {
    for (const int sx : {-1, 1}) {
      for (const int sy : {-1, 1}) EXPECT_EQ(At(100 + sx * p[0], 100 + sy * p[1]), 3) << p[0] << "," << p[1];
    }
  }
  // Mirroring gives 4 points each for (2, 1) and (1, 2), but 2 each for (2, 0) and (0, 2), which
  // lie on an axis.
  EXPECT_EQ(Lit(), 12);

  s.ClearScreen();
  s.DrawCircle(-10, 240, 30, 4);  // centre off the screen: the right arc shows
  EXPECT_GT(Lit(), 0);
  EXPECT_EQ(At(20, 240), 4);
}

TEST_F(ServicesTest, CircleDomain) {
  EXPECT_EQ(FaultOf([&] { s.DrawCircle(1, 1, -1, 1); }), Fault::IllegalFunctionCall);
  // Negative zero compares equal to 0, so a plain "less than 0" test would let it through.
  EXPECT_EQ(FaultOf([&] { s.DrawCircle(1, 1, -0.0f, 1); }), Fault::IllegalFunctionCall);
  // The tie rounds to even, 32768, one more than a signed 16-bit value holds; 32767.4 below rounds
  // down to 32767 and passes.
  EXPECT_EQ(FaultOf([&] { s.DrawCircle(1, 1, 32767.5f, 1); }), Fault::IllegalFunctionCall);
  // Circles are stricter than lines about colour: -2 faults here, while DrawLine takes it as 15.
  EXPECT_EQ(FaultOf([&] { s.DrawCircle(1, 1, 5, -2); }), Fault::IllegalFunctionCall);
  s.DrawCircle(320, 240, 32767.4f, -1);  // the largest radius is allowed
  s.DrawCircle(1, 1, 5, 300);
  EXPECT_EQ(At(6, 1), 15);
}

TEST_F(ServicesTest, SecondScreenModeChangesNothing) {
  s.DrawLine(0, 0, 639, 479, 4);
  // A palette entry off its default makes an unwanted palette reset visible, not just an unwanted
  // clear.
  s.SetPalette(4, 63);
  const Screen before = s.screen();
  s.SetScreenMode();
  EXPECT_EQ(s.screen().pixels, before.pixels);
  EXPECT_EQ(s.screen().palette, before.palette);
}

TEST(ScreenMode, FirstSelectionClearsAndSetsTheDefaultPalette) {
  TestPlatform platform;
  Services s(platform);
  s.SetPalette(3, 1);
  s.PlotPixel(1, 1, 5);
  s.SetScreenMode();
  EXPECT_EQ(s.screen().palette, kDefaultPalette);
  EXPECT_EQ(s.screen().at(1, 1), 0);
  EXPECT_TRUE(s.screen().graphicsMode);
}

TEST_F(ServicesTest, PaletteRecolorsAndChecksItsDomain) {
  s.SetPalette(5, 63);  // bright red
  EXPECT_EQ(s.screen().palette[5], (Rgb6{63, 0, 0}));
  // A colour packs red + 256 * green + 65536 * blue, each channel from 0 to 63.
  s.SetPalette(5, 1 + 256 * 2 + 65536 * 3);
  EXPECT_EQ(s.screen().palette[5], (Rgb6{1, 2, 3}));
  s.SetPalette(5, -1);  // changes nothing
  EXPECT_EQ(s.screen().palette[5], (Rgb6{1, 2, 3}));
  s.ResetPalette();
  EXPECT_EQ(s.screen().palette, kDefaultPalette);

  // Each pair breaks one rule: an attribute outside 0 to 15, one channel at 64, or a negative
  // colour other than -1.
  for (const std::pair<int, int>& bad : {std::pair{16, 0}, {-1, 0}, {0, 64}, {0, 64 * 256}, {0, 64 * 65536}, {0, -2}}) {
    EXPECT_EQ(FaultOf([&] { s.SetPalette(bad.first, bad.second); }), Fault::IllegalFunctionCall)
        << bad.first << " " << bad.second;
  }
}

TEST_F(ServicesTest, PollKeyGivesOneOrTwoCharacters) {
  platform.keys.emplace(1, Char(27));
  platform.keys.emplace(2, Extended(72));
  platform.keys.emplace(3, KeyEntry{0, 0});  // untranslated: dropped, the next key is read
  platform.keys.emplace(3, Char('q'));
  EXPECT_EQ(s.PollKey(), std::string(1, '\x1b'));
  // The length is given because the text starts with a zero byte, where a plain literal would end.
  EXPECT_EQ(s.PollKey(), std::string("\0\x48", 2));
  EXPECT_EQ(s.PollKey(), "q");
  EXPECT_EQ(s.PollKey(), "");
  // The dropped entry and 'q' were read within one poll, so four calls count as four.
  EXPECT_EQ(s.pollsMade(), 4u);
}

TEST(TypeAhead, HoldsFifteenKeysInOrderAndDropsTheRest) {
  TypeAhead buffer;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(buffer.Push(Char(static_cast<char>('a' + i))), i < 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(buffer.Pop()->character, 'a' + i);
  EXPECT_FALSE(buffer.Pop());
  // 40 rounds exceed the capacity of 15, so the positions have to wrap.
  for (int round = 0; round < 40; ++round) {  // wraps around its storage
    buffer.Push(Char('x'));
    EXPECT_EQ(buffer.Pop()->character, 'x');
  }
}

TEST_F(ServicesTest, TimerIsHundredthsAsASingle) {
  struct Case {
    std::int32_t hundredths;
    float seconds;
  };
  // The comparison is exact: Timer must return the very float that the literal denotes, even at
  // 65536.01, where neighbouring floats are 1/128 apart.
  for (const Case c : {Case{0, 0.0f}, {4320000, 43200.0f}, {8639999, 86399.99f}, {12345, 123.45f}, {6553601, 65536.01f}}) {
    platform.hundredths = c.hundredths;
    EXPECT_EQ(s.Timer(), c.seconds) << c.hundredths;
  }
}

TEST_F(ServicesTest, EveryRequestReachesThePlatform) {
  // Drops what the fixture's own SetScreenMode recorded, so that the indexes below start at the
  // clear.
  platform.requests.clear();
  s.ClearScreen();
  s.DrawLine(0, 0, 9, 0, 1);
  s.FillBox(0, 0, 3, 3, 1);
  s.SetPalette(1, 5);
  s.PauseTurn();
  ASSERT_EQ(platform.requests.size(), 5u);
  EXPECT_EQ(platform.requests[1].request, Request::Line);
  EXPECT_EQ(platform.requests[1].pixels, 10u);
  EXPECT_EQ(platform.requests[2].pixels, 16u);
  EXPECT_EQ(platform.requests[4].request, Request::PauseTurn);
}

TEST_F(ServicesTest, TerminateRestoresTheStartMode) {
  try {
    // The run's end travels as a thrown RunEnded, so the restore is checked after the catch.
    s.Terminate();
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.reason, EndReason::Escape);
    EXPECT_EQ(ended.status, 0);
  }
  EXPECT_EQ(platform.restores, 1);
}

}  // namespace
}  // namespace vgademo
