// The software extended precision against the x87's own 64-bit-significand
// long double, operation by operation, on random singles of every kind:
// normal, subnormal, zero, infinite, NaN, and integers. Runs where long
// double is that format (x86-64); elsewhere the table of hard cases checks it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

#include "services/soft_extended.h"

namespace vgademo {
namespace {

#if LDBL_MANT_DIG == 64

// An extended value as three singles: the value, brought near 1 by exact
// powers of 2, rounded to a single, then what is left rounded again, twice.
// 64 bits fit in three 24-bit pieces, so two values with the same pieces and
// scale are the same value.
struct Pieces {
  int scale;
  float piece[3];
  bool operator==(const Pieces& other) const {
    if (scale != other.scale) return false;
    for (int i = 0; i < 3; ++i) {
      const bool nan = std::isnan(piece[i]), otherNan = std::isnan(other.piece[i]);
      if (nan || otherNan) return nan && otherNan;
      if (std::memcmp(&piece[i], &other.piece[i], sizeof(float)) != 0) return false;
    }
    return true;
  }
};

template <typename T>
Pieces PiecesOf(T x) {
  Pieces p{};
  while (x == x && x - x == 0 && (x > 0x1p40f || x < -0x1p40f)) {  // finite and large
    x = x * 0x1p-32f;
    ++p.scale;
  }
  while (x != 0 && x < 0x1p-40f && x > -0x1p-40f) {
    x = x * 0x1p32f;
    --p.scale;
  }
  for (float& piece : p.piece) {
    piece = static_cast<float>(x);
    if (!std::isfinite(piece)) break;
    x = x - piece;
  }
  return p;
}

std::ostream& operator<<(std::ostream& out, const Pieces& p) {
  return out << "2^(32 x " << p.scale << ") x " << std::hexfloat << p.piece[0] << " + " << p.piece[1] << " + " << p.piece[2] << std::defaultfloat;
}

float RandomSingle(std::mt19937& rng) {
  switch (rng() % 6) {
    case 0: {  // any pattern: NaN, infinities and subnormals among them
      const std::uint32_t bits = static_cast<std::uint32_t>(rng());
      float value;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    case 1: return static_cast<float>(static_cast<int>(rng() % 2001) - 1000);  // small whole numbers
    case 2: return std::ldexp(static_cast<float>(rng() % (1u << 24)), static_cast<int>(rng() % 60) - 70);  // small
    case 3: return (rng() % 2 ? -1.0f : 1.0f) * std::ldexp(1.0f, static_cast<int>(rng() % 300) - 150);  // powers of 2
    default: return std::ldexp(static_cast<float>(rng() % (1u << 24)) + 0.5f, static_cast<int>(rng() % 40) - 30);
  }
}

TEST(SoftExtended, EveryOperationMatchesTheX87) {
  std::mt19937 rng(12);
  for (int i = 0; i < 300000; ++i) {
    const float a = RandomSingle(rng), b = RandomSingle(rng), c = RandomSingle(rng);
    const SoftExtended sa = a, sb = b;
    const long double la = a, lb = b;
    const auto expectSame = [&](const char* what, SoftExtended soft, long double hard) {
      ASSERT_EQ(PiecesOf(soft), PiecesOf(hard)) << what << " of " << std::hexfloat << a << ", " << b << ", " << c;
    };
    expectSame("a", sa, la);
    expectSame("a + b", sa + sb, la + lb);
    expectSame("a - b", sa - sb, la - lb);
    expectSame("a * b", sa * sb, la * lb);
    expectSame("a / b", sa / sb, la / lb);
    // Chains whose intermediate is rounded at 64 bits, not at 24.
    expectSame("a / b + c", sa / sb + c, la / lb + c);
    expectSame("a * b - c", sa * sb - c, la * lb - c);
    expectSame("(a + b) / c", (sa + sb) / c, (la + lb) / c);
    expectSame("-(a - b)", -(sa - sb), -(la - lb));
    // Products of values wider than a single, which a double may or may not
    // hold exactly, and their sums.
    expectSame("(a + b) * c", (sa + sb) * c, (la + lb) * c);
    expectSame("a * b * c", sa * sb * c, la * lb * c);
    expectSame("(a - c) * (b + c)", (sa - c) * (sb + c), (la - c) * (lb + c));
    // Divisors of every width: a single's 24 bits, and up to 64.
    expectSame("c / (a + b)", c / (sa + sb), c / (la + lb));
    expectSame("c / (a / b)", c / (sa / sb), c / (la / lb));
    const SoftExtended sx = sa / sb + c;
    const long double lx = la / lb + c;
    expectSame("nearest whole", RoundToWhole(sx), std::rint(lx));
    expectSame("whole below", FloorToWhole(sx), std::floor(lx));
    expectSame("abs", Abs(sx), std::fabs(lx));
    ASSERT_EQ(sx < sa, lx < la) << std::hexfloat << a << ", " << b << ", " << c;
    ASSERT_EQ(sx == sa, lx == la) << std::hexfloat << a << ", " << b << ", " << c;
    ASSERT_EQ(sx >= c, lx >= c) << std::hexfloat << a << ", " << b << ", " << c;
    ASSERT_EQ(IsNan(sx), std::isnan(lx));
    if (!std::isnan(lx)) {  // a NaN's sign shows nowhere
      ASSERT_EQ(SignBit(sx), std::signbit(lx));
    }
    ASSERT_EQ(IsInfinite(sx), std::isinf(lx));
    if (std::fabs(lx) < 0x1p62L) {
      ASSERT_EQ(static_cast<std::int64_t>(sx), static_cast<std::int64_t>(lx));
    }
    const long double ly = (la + lb) * c;
    ASSERT_EQ(NearestInt64((sa + sb) * c), std::fabs(ly) < 0x1p63L ? std::llrint(ly) : INT64_MIN)
        << std::hexfloat << a << ", " << b << ", " << c;
  }
}

// Values beyond a double's range, which only the 64-bit form holds: repeated
// products and quotients by powers of 2 and by other singles, up past 2^1024
// and down past 2^-1074, and sums of them.
TEST(SoftExtended, BeyondTheDoubleRangeMatchesTheX87) {
  for (const float factor : {0x1p100f, 0x1.8p99f, 0x1p-100f, 0x1.8p-101f}) {
    SoftExtended soft = 3.0f;
    long double hard = 3.0f;
    for (int i = 0; i < 14; ++i) {
      soft = soft * factor;
      hard = hard * factor;
      ASSERT_EQ(PiecesOf(soft), PiecesOf(hard)) << std::hexfloat << factor << " x " << i;
      ASSERT_EQ(PiecesOf(soft / 0x1p90f), PiecesOf(hard / 0x1p90f)) << std::hexfloat << factor << " x " << i;
      ASSERT_EQ(PiecesOf(soft * 0x1p-90f + 1.0f), PiecesOf(hard * 0x1p-90f + 1.0f)) << std::hexfloat << factor << " x " << i;
      ASSERT_EQ(PiecesOf(soft + soft), PiecesOf(hard + hard)) << std::hexfloat << factor << " x " << i;
      ASSERT_EQ(static_cast<float>(soft * 0x1p-90f), static_cast<float>(hard * 0x1p-90f)) << std::hexfloat << factor << " x " << i;
    }
  }
}

TEST(SoftExtended, IntegersConvertExactly) {
  for (const std::int64_t n : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{16777217},
                               std::int64_t{1} << 53, (std::int64_t{1} << 53) + 1, -(std::int64_t{1} << 53) - 1,
                               std::int64_t{INT32_MIN}, std::int64_t{INT64_MAX}, std::int64_t{INT64_MIN}}) {
    ASSERT_EQ(PiecesOf(SoftExtended(n)), PiecesOf(static_cast<long double>(n))) << n;
  }
  ASSERT_EQ(PiecesOf(SoftExtended(UINT64_MAX)), PiecesOf(static_cast<long double>(UINT64_MAX)));
}

#endif

}  // namespace
}  // namespace vgademo
