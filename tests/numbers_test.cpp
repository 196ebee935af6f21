// The number rules and the generator, which every effect's pixels rest on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "services/generator.h"
#include "services/numbers.h"
#include "support/test_platform.h"

namespace vgademo {
namespace {

using testing::FaultOf;

TEST(Generator, FirstDrawsFromTheInitialState) {
  Generator generator;
  EXPECT_EQ(static_cast<float>(generator.Rnd()), 0.7055475f);
  EXPECT_EQ(static_cast<float>(generator.Rnd()), 0.53342402f);
  EXPECT_EQ(static_cast<float>(generator.Rnd()), 0.57951862f);
}

TEST(Generator, ReseedExamples) {
  Generator zero;
  zero.Randomize(0);
  EXPECT_EQ(static_cast<float>(zero.Rnd()), 0.76414126f);
  Generator quarter;
  quarter.Randomize(100.25);
  EXPECT_EQ(static_cast<float>(quarter.Rnd()), 0.46319216f);
}

TEST(Generator, ReseedKeepsTheLowEightBits) {
  Generator a, b;
  b.Rnd();  // one draw apart: the low bytes differ, so the reseeded runs do too
  a.Randomize(43200);
  b.Randomize(43200);
  EXPECT_EQ(a.state() >> 8, b.state() >> 8);
  EXPECT_NE(a.Rnd(), b.Rnd());

  Generator c, d;
  for (int i = 0; i < 256; ++i) d.Rnd();  // the low byte's cycle has length 256
  c.Randomize(43200);
  d.Randomize(43200);
  EXPECT_EQ(c.Rnd(), d.Rnd());
}

TEST(Generator, LowByteFollowsItsOwnCycle) {
  Generator generator;
  std::uint32_t low = generator.state() & 0xFF;
  for (int i = 0; i < 1000; ++i) {
    generator.Rnd();
    low = (low * 253 + 195) % 256;
    ASSERT_EQ(generator.state() & 0xFF, low);
  }
}

TEST(Generator, FloorOfScaledDrawStaysBelowN) {
  // Step back from the largest state so that the generator itself draws it.
  std::uint32_t inverse = 16598013u;  // Newton's iteration for the inverse mod 2^32
  for (int i = 0; i < 5; ++i) inverse *= 2u - 16598013u * inverse;
  const std::uint32_t before = ((0xFFFFFFu - 12820163u) * inverse) & 0xFFFFFFu;
  for (const int n : {2, 6, 12, 15, 99, 200, 300, 480, 640, 65536}) {
    Generator generator;
    generator.set_state(before);
    const ext draw = generator.Rnd();
    ASSERT_EQ(generator.state(), 0xFFFFFFu);
    EXPECT_EQ(Floor(draw * n), static_cast<float>(n - 1)) << n;
  }
}

TEST(Numbers, RoundingIsToNearestEven) {
  struct Case {
    ext x;
    int expected;
  };
  for (const Case c : {Case{2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {0.5f, 0}, {1.5f, 2}, {-1.5f, -2}, {-2.5f, -2}, {2.4999f, 2},
                       {32767.4f, 32767}, {-32768.5f, -32768}}) {
    EXPECT_EQ(RoundToInt(c.x), c.expected) << static_cast<float>(c.x);
    EXPECT_EQ(RoundToLong(c.x), c.expected) << static_cast<float>(c.x);
  }
  EXPECT_EQ(RoundToLong(ext(INT32_MAX) + 0.4f), INT32_MAX);
  EXPECT_EQ(RoundToLong(ext(INT32_MIN) - 0.5f), INT32_MIN);
}

TEST(Numbers, FloorGoesTowardMinusInfinity) {
  EXPECT_EQ(Floor(2.7f), 2.0f);
  EXPECT_EQ(Floor(-2.5f), -3.0f);
  EXPECT_EQ(Floor(-0.5f), -1.0f);
  EXPECT_EQ(Floor(7), 7.0f);
}

TEST(Numbers, OutOfRangeConversionsOverflow) {
  for (const ext x : {ext(32767.5f), ext(-32769), ext(1e10f), ext(std::numeric_limits<float>::quiet_NaN()),
                      ext(std::numeric_limits<float>::infinity())}) {
    EXPECT_EQ(FaultOf([&] { RoundToInt(x); }), Fault::Overflow) << static_cast<float>(x);
  }
  for (const ext x : {ext(INT32_MAX) + 0.5f, ext(INT32_MIN) - 1, ext(1e20f)}) {
    EXPECT_EQ(FaultOf([&] { RoundToLong(x); }), Fault::Overflow) << static_cast<float>(x);
  }
  EXPECT_EQ(FaultOf([] { Single(ext(3e38f) * 10); }), Fault::Overflow);
}

TEST(Numbers, FaultMessages) {
  EXPECT_EQ(FaultMessage(Fault::IllegalFunctionCall), "Illegal function call");
  EXPECT_EQ(FaultMessage(Fault::Overflow), "Overflow");
  EXPECT_EQ(kReturnPrompt, "Hit any key to return to system");
}

}  // namespace
}  // namespace vgademo
