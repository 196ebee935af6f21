// The decimal text that stands in where the standard library cannot convert
// floating point: it must write each single exactly as std::to_chars does,
// or a report would differ between targets.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "app/decimal_text.h"

namespace vgademo {
namespace {

// Checks both directions of the decimal conversion. For writing, it gathers edge cases, powers and
// random singles into one list and compares each text with the one std::to_chars gives; for
// reading, it runs a fixed table of accepted and refused texts.
std::string ToChars(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminating zero, so the end must come from result.ptr.
  return std::string(text, result.ptr);
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(DecimalText, ShortestSingleByPrintfWritesAsToCharsDoes) {
  std::vector<float> values = {0.0f, -0.0f, 1.0f, 0.1f, 1e10f, 123456789.0f, 16777216.0f, 0.001f, 1.5e-4f, 1e-5f,
                               std::numeric_limits<float>::max(), std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(), 3.4e38f, 43210.99f, -32768.5f};
  // 1e-45 rounds to the smallest subnormal, about 1.4e-45; 1e39 would overflow to infinity.
  for (int e = -45; e <= 38; ++e) {  // powers of ten and of two, and their neighbours
    const float ten = std::pow(10.0f, static_cast<float>(e));
    values.insert(values.end(), {ten, std::nextafter(ten, 0.0f), std::nextafter(ten, kInfinity)});
  }
  // The spacing of singles halves just below a normal power of two, so the shortest digits are
  // easiest to get wrong there.
  for (int e = -149; e <= 127; ++e) {
    const float two = std::ldexp(1.0f, e);
    values.insert(values.end(), {two, std::nextafter(two, 0.0f), std::nextafter(two, kInfinity)});
  }
  std::mt19937 rng(7);
  for (int i = 0; i < 200000; ++i) {
    const std::uint32_t bits = static_cast<std::uint32_t>(rng());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    // Random bits reach all exponents, but also form NaNs and infinities, which are left out.
    if (std::isfinite(value)) values.push_back(value);
    // Multiples of 1/64 from -15625 to 15625, all exact in a single: a remainder of 1000001 gives
    // 0.015625.
    values.push_back(static_cast<float>(static_cast<int>(rng() % 2000001) - 1000000) / 64);  // cell-like values
  }
  for (const float value : values) ASSERT_EQ(ShortestSingleByPrintf(value), ToChars(value)) << std::hexfloat << value;
}

TEST(DecimalText, ReadDecimalTakesWhatFromCharsTakes) {
  struct Case {
    const char* text;
    bool read;
    double value;
  };
  // The whole text must be used up: from_chars alone would read 1 from "1 " or "1e" and 0 from
  // "0x10".
  for (const Case c : {Case{"2", true, 2}, {"0.5", true, 0.5}, {"1e3", true, 1000}, {"1e+2", true, 100}, {".5", true, 0.5},
                       {"-1", true, -1}, {"+1", false, 0}, {" 1", false, 0}, {"1 ", false, 0}, {"0x10", false, 0},
                       {"", false, 0}, {"1e", false, 0}, {"abc", false, 0}}) {
    double value = 0;
    EXPECT_EQ(ReadDecimal(c.text, value), c.read) << c.text;
    if (c.read) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace vgademo
