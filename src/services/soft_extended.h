#pragma once
// Extended precision in software, for targets whose long double is not the
// 64-bit-significand format: each operation gives the exact result rounded
// once to a 64-bit significand, to nearest with ties to even. Only what the
// program's expressions use: singles and integers in, + - * /, comparisons,
// whole-number rounding, and one rounding to a single when stored.
//
// A value that a double holds exactly (every single and most integers, most
// sums and differences of them, products whose significands fit 53 bits
// together, and quotients by powers of 2) is kept as that double, and an
// operation on two of them is the double's own operation whenever its result
// is exact; only the others, and what has no such exact result, take the
// 64-bit significand and exponent. Exact results need no rounding, so both
// ways give the same value, but the double's is a few instructions where the
// 64-bit form is many, on every WebAssembly and ARM64 expression.
#include <bit>
#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <utility>

namespace vgademo {

class SoftExtended;

// What an expression may mix with an extended value, as it mixes with long double.
template <typename T>
concept ExtendedOperand = std::same_as<T, float> || std::integral<T>;

class SoftExtended {
 public:
  constexpr SoftExtended() = default;
  SoftExtended(float value);  // NOLINT: converts as a single converts to long double
  template <std::integral I>
  SoftExtended(I value) : SoftExtended(FromInteger(value < 0, Magnitude(value))) {}  // NOLINT

  // A double or long double would arrive rounded to a single: never wanted.
  SoftExtended(double) = delete;
  SoftExtended(long double) = delete;

  // The one rounding on store.
  operator float() const;  // NOLINT: a float variable takes an expression's value as from long double
  // Double and long double would be a second, different rounding: never wanted.
  operator double() const = delete;
  operator long double() const = delete;
  // Toward zero, as a cast of long double; values beyond 64 bits saturate.
  template <std::integral I>
  explicit operator I() const {
    return static_cast<I>(Truncated());
  }

  friend SoftExtended operator+(SoftExtended a, SoftExtended b) {
    if (a.IsDouble() && b.IsDouble()) {
      if (const double sum = a.Double() + b.Double(); SumIsExact(a.Double(), b.Double(), sum)) return FromDouble(sum);
    }
    return Sum(a.Parts(), b.Parts(), false);
  }
  friend SoftExtended operator-(SoftExtended a, SoftExtended b) {
    if (a.IsDouble() && b.IsDouble()) {
      if (const double sum = a.Double() - b.Double(); SumIsExact(a.Double(), -b.Double(), sum)) return FromDouble(sum);
    }
    return Sum(a.Parts(), b.Parts(), true);
  }
  friend SoftExtended operator*(SoftExtended a, SoftExtended b) {
    if (a.IsDouble() && b.IsDouble() && ProductIsExact(a.Double(), b.Double())) return FromDouble(a.Double() * b.Double());
    return Product(a.Parts(), b.Parts());
  }
  friend SoftExtended operator/(SoftExtended a, SoftExtended b) {
    if (a.IsDouble() && b.IsDouble() && QuotientIsExact(a.Double(), b.Double())) return FromDouble(a.Double() / b.Double());
    return Quotient(a.Parts(), b.Parts());
  }
  friend SoftExtended operator-(SoftExtended a) {
    if (a.IsDouble()) return FromDouble(-a.Double());
    a.negative_ = !a.negative_;
    return a;
  }
  friend bool operator==(SoftExtended a, SoftExtended b) {
    if (a.IsDouble() && b.IsDouble()) return a.Double() == b.Double();
    return Compare(a.Parts(), b.Parts()) == 0;
  }
  friend std::partial_ordering operator<=>(SoftExtended a, SoftExtended b) {
    if (a.IsDouble() && b.IsDouble()) return a.Double() <=> b.Double();
    return Compare(a.Parts(), b.Parts());
  }

  // Mixed with a single or an integer, the other operand converts exactly
  // first (these exact matches keep the built-in float operators out of play).
  template <ExtendedOperand T>
  friend SoftExtended operator+(SoftExtended a, T b) { return a + SoftExtended(b); }
  template <ExtendedOperand T>
  friend SoftExtended operator+(T a, SoftExtended b) { return SoftExtended(a) + b; }
  template <ExtendedOperand T>
  friend SoftExtended operator-(SoftExtended a, T b) { return a - SoftExtended(b); }
  template <ExtendedOperand T>
  friend SoftExtended operator-(T a, SoftExtended b) { return SoftExtended(a) - b; }
  template <ExtendedOperand T>
  friend SoftExtended operator*(SoftExtended a, T b) { return a * SoftExtended(b); }
  template <ExtendedOperand T>
  friend SoftExtended operator*(T a, SoftExtended b) { return SoftExtended(a) * b; }
  template <ExtendedOperand T>
  friend SoftExtended operator/(SoftExtended a, T b) { return a / SoftExtended(b); }
  template <ExtendedOperand T>
  friend SoftExtended operator/(T a, SoftExtended b) { return SoftExtended(a) / b; }
  template <ExtendedOperand T>
  friend bool operator==(SoftExtended a, T b) { return a == SoftExtended(b); }
  template <ExtendedOperand T>
  friend std::partial_ordering operator<=>(SoftExtended a, T b) { return a <=> SoftExtended(b); }

  friend SoftExtended Abs(SoftExtended x) {
    if (x.IsDouble()) return FromDouble(std::fabs(x.Double()));
    x.negative_ = false;
    return x;
  }
  // Nearest whole number, ties to even; the sign of zero kept.
  friend SoftExtended RoundToWhole(SoftExtended x);
  // Greatest whole number not above x.
  friend SoftExtended FloorToWhole(SoftExtended x);
  // Nearest integer, ties to even; INT64_MIN for NaN, infinities and values
  // that round beyond 64 bits, as the x87's fistp gives them.
  friend std::int64_t NearestInt64(SoftExtended x);
  friend bool SignBit(SoftExtended x) { return x.IsDouble() ? std::signbit(x.Double()) : x.negative_; }
  friend bool IsNan(SoftExtended x) {
    return x.IsDouble() ? std::isnan(x.Double()) : x.exponent_ == kSpecial && x.significand_ != 0;
  }
  friend bool IsInfinite(SoftExtended x) {
    return x.IsDouble() ? std::isinf(x.Double()) : x.exponent_ == kSpecial && x.significand_ == 0;
  }

 private:
  __extension__ typedef unsigned __int128 Wide;  // exact products and dividends

  // A finite non-zero value is significand_ * 2^exponent_ with the
  // significand's top bit set. Zero has significand 0 and the lowest
  // exponent, infinity 0 and kSpecial, NaN 1 and kSpecial, so that comparing
  // (exponent_, significand_) orders magnitudes. A value held as a double
  // has kDouble for its exponent and the double's bits for its significand;
  // Parts gives any value in the first form, which every routine below but
  // the double's own takes.
  static constexpr std::int32_t kZero = INT32_MIN;
  static constexpr std::int32_t kDouble = INT32_MIN + 1;
  static constexpr std::int32_t kSpecial = INT32_MAX;

  // A double's bits and back (this library has no std::bit_cast everywhere).
  static std::uint64_t BitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }
  static double DoubleOf(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  bool IsDouble() const { return exponent_ == kDouble; }
  double Double() const { return DoubleOf(significand_); }
  static SoftExtended FromDouble(double value) { return {false, BitsOf(value), kDouble}; }
  SoftExtended Parts() const { return IsDouble() ? PartsOf(Double()) : *this; }
  static SoftExtended PartsOf(double value);

  // A double's significand as a whole number, 0 for zeros, subnormals,
  // infinities and NaN, which take the long way.
  static std::uint64_t NormalSignificand(double value) {
    const auto bits = BitsOf(value);
    const std::uint64_t biased = (bits >> 52) & 0x7FF;
    if (biased == 0 || biased == 0x7FF) return 0;
    return (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  }
  // x + y rounded to a double is exact when the rounding error, found
  // exactly from the rounded sum (Knuth's two-sum, valid for any finite
  // doubles whose sum does not overflow), is zero; an infinite or NaN
  // operand or sum gives a NaN error, which is not.
  static bool SumIsExact(double x, double y, double sum) {
    const double yPart = sum - x;
    return (x - (sum - yPart)) + (y - yPart) == 0;
  }
  // Significands of 53 bits together, both normal, multiply exactly; a
  // normal, finite product at least 2^-1000 is then that exact product.
  // Zeros, subnormals, infinities and NaN take the long way.
  static bool ProductIsExact(double x, double y) {
    const std::uint64_t sx = NormalSignificand(x), sy = NormalSignificand(y);
    if (sx == 0 || sy == 0) return false;
    const int bits = 128 - std::countr_zero(sx) - std::countr_zero(sy) - 2 * 11;  // significant bits of both
    const double product = std::fabs(x * y);
    return bits <= 53 && product >= 0x1p-1000 && product <= 0x1p1000;
  }
  // Division by a power of 2 is exact while the quotient stays normal.
  static bool QuotientIsExact(double x, double y) {
    const std::uint64_t sx = NormalSignificand(x), sy = NormalSignificand(y);
    if (sx == 0 || sy != std::uint64_t{1} << 52) return false;
    const double quotient = std::fabs(x / y);
    return quotient >= 0x1p-1000 && quotient <= 0x1p1000;
  }

  constexpr SoftExtended(bool negative, std::uint64_t significand, std::int32_t exponent)
      : significand_(significand), exponent_(exponent), negative_(negative) {}

  bool IsRegular() const { return (significand_ >> 63) != 0; }

  template <std::integral I>
  static std::uint64_t Magnitude(I value) {
    const auto bits = static_cast<std::uint64_t>(value);
    return value < 0 ? 0 - bits : bits;
  }
  // magnitude * 2^exponent, exact (64 bits always fit).
  static SoftExtended FromMagnitude(bool negative, std::uint64_t magnitude, std::int32_t exponent) {
    if (magnitude == 0) return {negative, 0, kZero};
    const int shift = std::countl_zero(magnitude);
    return {negative, magnitude << shift, exponent - shift};
  }
  // Up to 2^53 an integer is a double exactly.
  static SoftExtended FromInteger(bool negative, std::uint64_t magnitude) {
    if (magnitude > std::uint64_t{1} << 53) return FromMagnitude(negative, magnitude, 0);
    const auto value = static_cast<double>(magnitude);
    return FromDouble(negative ? -value : value);
  }
  // (high + low / 2^64) * 2^exponent rounded to 64 bits; high's top bit is set.
  static SoftExtended Rounded(bool negative, std::uint64_t high, std::uint64_t low, std::int32_t exponent) {
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    if (low > kHalf || (low == kHalf && (high & 1) != 0)) {
      if (++high == 0) {
        high = kHalf;
        ++exponent;
      }
    }
    return {negative, high, exponent};
  }
  // The same for (high + low / 2^64) * 2^exponent with any high but not both zero.
  static SoftExtended Normalized(bool negative, std::uint64_t high, std::uint64_t low, std::int32_t exponent) {
    if (high == 0) {
      high = low;
      low = 0;
      exponent -= 64;
    }
    const int shift = std::countl_zero(high);
    if (shift != 0) {
      high = (high << shift) | (low >> (64 - shift));
      low <<= shift;
      exponent -= shift;
    }
    return Rounded(negative, high, low, exponent);
  }
  static SoftExtended Sum(SoftExtended a, SoftExtended b, bool subtract) {
    b.negative_ = b.negative_ != subtract;
    if (!a.IsRegular() || !b.IsRegular()) return SpecialSum(a, b);
    if (a.exponent_ < b.exponent_ || (a.exponent_ == b.exponent_ && a.significand_ < b.significand_)) std::swap(a, b);
    // The smaller significand shifted into line: `high` beside the larger
    // one, `low` the 64 bits below. Bits shifted out further leave a sticky
    // lowest bit, which is enough for the rounding: a difference needs at
    // most one bit of normalising whenever any bit was lost.
    const std::uint32_t apart = static_cast<std::uint32_t>(a.exponent_) - static_cast<std::uint32_t>(b.exponent_);
    const std::uint64_t small = b.significand_;
    std::uint64_t high = 0, low = 0;
    if (apart == 0) {
      high = small;
    } else if (apart < 64) {
      high = small >> apart;
      low = small << (64 - apart);
    } else if (apart == 64) {
      low = small;
    } else if (apart < 128) {
      low = (small >> (apart - 64)) | static_cast<std::uint64_t>((small << (128 - apart)) != 0);
    } else {
      low = 1;
    }
    if (a.negative_ == b.negative_) {
      const std::uint64_t sum = a.significand_ + high;
      if (sum >= high) return Rounded(a.negative_, sum, low, a.exponent_);
      // Carried out of 64 bits: one bit lower, the lost bit kept sticky.
      return Rounded(a.negative_, (sum >> 1) | (std::uint64_t{1} << 63), (low >> 1) | (sum << 63) | (low & 1),
                     a.exponent_ + 1);
    }
    const std::uint64_t differenceLow = 0 - low;
    const std::uint64_t differenceHigh = a.significand_ - high - static_cast<std::uint64_t>(low != 0);
    if (differenceHigh == 0 && differenceLow == 0) return {false, 0, kZero};
    return Normalized(a.negative_, differenceHigh, differenceLow, a.exponent_);
  }
  static SoftExtended SpecialSum(SoftExtended a, SoftExtended b);
  static SoftExtended Product(SoftExtended a, SoftExtended b);
  static SoftExtended Quotient(SoftExtended a, SoftExtended b);
  static std::partial_ordering Compare(SoftExtended a, SoftExtended b);
  std::int64_t Truncated() const;
  // The nearest whole magnitude, ties to even, of a regular value below 2^63.
  std::uint64_t NearestMagnitude() const;

  std::uint64_t significand_ = 0;
  std::int32_t exponent_ = kZero;
  bool negative_ = false;
};

inline SoftExtended::SoftExtended(float value) : SoftExtended(FromDouble(static_cast<double>(value))) {}

inline SoftExtended SoftExtended::PartsOf(double value) {
  const auto bits = BitsOf(value);
  const bool negative = (bits >> 63) != 0;
  const std::uint64_t biased = (bits >> 52) & 0x7FF, fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) return {negative, fraction != 0 ? 1u : 0u, kSpecial};
  if (biased == 0) return FromMagnitude(negative, fraction, -1074);
  return {negative, (fraction | (std::uint64_t{1} << 52)) << 11, static_cast<std::int32_t>(biased) - 1075 - 11};
}

inline SoftExtended::operator float() const {
  // A double rounds to a single as its exact value does; a NaN takes the
  // long way, which gives it the same bits whatever its payload.
  if (IsDouble() && !std::isnan(Double())) return static_cast<float>(Double());
  if (IsDouble()) return static_cast<float>(Parts());
  std::uint32_t bits = negative_ ? 0x80000000u : 0;
  if (exponent_ == kSpecial) {
    bits |= significand_ != 0 ? 0x7FC00000u : 0x7F800000u;
  } else if (significand_ != 0) {
    // The single's biased exponent; below 1 the value is subnormal and
    // keeps fewer than 24 bits.
    const std::int64_t biased = std::int64_t{exponent_} + 63 + 127;
    if (biased >= 255) {
      bits |= 0x7F800000u;
    } else {
      const std::int64_t drop = biased >= 1 ? 40 : 41 - biased;
      if (drop <= 64) {
        const auto kept = drop == 64 ? 0u : static_cast<std::uint32_t>(significand_ >> drop);
        const std::uint64_t rest = drop == 64 ? significand_ : significand_ << (64 - drop);  // the dropped bits, on top
        // The hidden bit of a normal single carries into its exponent field.
        std::uint32_t result = biased >= 1 ? (static_cast<std::uint32_t>(biased - 1) << 23) + kept : kept;
        constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
        if (rest > kHalf || (rest == kHalf && (result & 1) != 0)) ++result;  // may carry up to infinity
        bits |= result;
      }
    }
  }
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline SoftExtended SoftExtended::Product(SoftExtended a, SoftExtended b) {
  const bool negative = a.negative_ != b.negative_;
  if (!a.IsRegular() || !b.IsRegular()) {
    if (IsNan(a) || IsNan(b)) return {negative, 1, SoftExtended::kSpecial};
    if (IsInfinite(a) || IsInfinite(b)) {
      const bool zero = a.exponent_ == SoftExtended::kZero || b.exponent_ == SoftExtended::kZero;
      return {negative, zero ? 1u : 0u, SoftExtended::kSpecial};
    }
    return {negative, 0, SoftExtended::kZero};
  }
  const SoftExtended::Wide product = static_cast<SoftExtended::Wide>(a.significand_) * b.significand_;
  return SoftExtended::Normalized(negative, static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product),
                                  a.exponent_ + b.exponent_ + 64);
}

}  // namespace vgademo
