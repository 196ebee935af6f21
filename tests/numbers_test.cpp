// The number rules and the generator, which every effect's pixels rest on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <vector>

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

// The plain path the rounding services stand for: a whole ext, compared
// with the range, then converted; nullopt where it overflows.
std::optional<std::int64_t> PlainRound(ext x, std::int64_t lo, std::int64_t hi) {
  const ext r = RoundToWhole(x);
  if (!(r >= lo && r <= hi)) return std::nullopt;
  return static_cast<std::int64_t>(r);
}

template <typename Call>
std::optional<std::int64_t> Rounded(Call call) {
  try {
    return call();
  } catch (const FaultRaised& raised) {
    EXPECT_EQ(raised.fault, Fault::Overflow);
    return std::nullopt;
  }
}

std::uint32_t Bits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Around every boundary that matters (halves, the 16-, 32- and 64-bit
// limits, the last bit of the significand, the range of a single), and at
// random over every size and kind of value.
std::vector<ext> HardValues() {
  std::vector<ext> values = {ext(0.0f), ext(-0.0f), ext(std::numeric_limits<float>::quiet_NaN()),
                             ext(std::numeric_limits<float>::infinity()), -ext(std::numeric_limits<float>::infinity()),
                             ext(std::numeric_limits<float>::max()) * 16, ext(std::numeric_limits<float>::denorm_min())};
  const ext two63 = ext(INT64_MAX) + 1;
  std::vector<ext> bases = {ext(0), ext(1), ext(2), ext(INT16_MAX), ext(INT16_MIN), ext(INT32_MAX), ext(INT32_MIN),
                            two63 - 1024, two63, two63 * 2, ext(1) - two63};
  for (const ext base : bases) {
    // The last bit of base's significand (of 1's for base 0): 2^(k - 63) for base in [2^k, 2^(k+1)).
    ext ulp = ext(1);
    for (ext power = ext(1); power * 2 <= Abs(base); power = power * 2) ulp = ulp * 2;
    for (int i = 0; i < 63; ++i) ulp = ulp / 2;
    for (const ext offset : {ext(0), ext(0.5f), ext(1), ext(1.5f), ext(0.25f), ulp, ext(0.5f) - ulp, ext(0.5f) + ulp,
                             ext(1) - ulp}) {
      for (const ext sign : {ext(1), ext(-1)}) {
        values.push_back(sign * (base + offset));
        values.push_back(sign * (base - offset));
      }
    }
  }
  std::mt19937_64 rng(21);
  for (int i = 0; i < 200000; ++i) {
    const auto word = rng();
    switch (i % 4) {
      case 0: {  // any single: NaNs, infinities and subnormals too
        float f;
        const auto bits = static_cast<std::uint32_t>(word);
        std::memcpy(&f, &bits, sizeof f);
        values.push_back(f);
        break;
      }
      case 1: values.push_back(static_cast<std::int64_t>(word) >> (word % 64)); break;  // integers of every size
      case 2:  // quotients, whose low bits are all taken
        values.push_back(ext(static_cast<std::int32_t>(word)) / static_cast<std::int32_t>((word >> 32) | 1) *
                         static_cast<float>(1 << (word % 24)));
        break;
      default:  // ties and near ties at random sizes
        values.push_back(ext(static_cast<std::int64_t>(word) >> (word % 64)) + 0.5f);
        break;
    }
  }
  return values;
}

TEST(Numbers, FastRoundingMatchesThePlainPath) {
  for (const ext x : HardValues()) {
    const std::optional<std::int64_t> whole = PlainRound(x, INT64_MIN + 1, INT64_MAX);
    ASSERT_EQ(NearestInt64(x), whole.value_or(kNoInt64)) << static_cast<float>(x);
    ASSERT_EQ(Rounded([&] { return RoundToInt(x); }), PlainRound(x, INT16_MIN, INT16_MAX)) << static_cast<float>(x);
    ASSERT_EQ(Rounded([&] { return RoundToLong(x); }), PlainRound(x, INT32_MIN, INT32_MAX)) << static_cast<float>(x);
    // Floor never overflows below a single's range; its zeros keep their sign.
    const ext below = FloorToWhole(x);
    if (!IsNan(x) && Abs(below) < ext(std::numeric_limits<float>::max())) {
      ASSERT_EQ(Bits(Floor(x)), Bits(Single(below))) << static_cast<float>(x);
    } else if (IsNan(x)) {
      ASSERT_TRUE(std::isnan(Floor(x)));
    }
  }
}

TEST(Numbers, FaultMessages) {
  EXPECT_EQ(FaultMessage(Fault::IllegalFunctionCall), "Illegal function call");
  EXPECT_EQ(FaultMessage(Fault::Overflow), "Overflow");
  EXPECT_EQ(kReturnPrompt, "Hit any key to return to system");
}

}  // namespace
}  // namespace vgademo
