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
  // NOLINTNEXTLINE: converts as a single converts to long double
  [[gnu::always_inline]] SoftExtended(float value) : SoftExtended(FromDouble(static_cast<double>(value))) {}
  template <std::integral I>
  [[gnu::always_inline]] SoftExtended(I value) : SoftExtended(FromInteger(value < 0, Magnitude(value))) {}  // NOLINT

  // A double or long double would arrive rounded to a single: never wanted.
  SoftExtended(double) = delete;
  SoftExtended(long double) = delete;

  // The one rounding on store. A double rounds to a single as its exact
  // value does; a NaN takes the long way, which gives it the same bits
  // whatever its payload.
  [[gnu::always_inline]] operator float() const {  // NOLINT: a float variable takes an expression's value as from long double
    if (IsDouble() && Double() == Double()) return static_cast<float>(Double());
    return SingleOf(Parts());
  }
  // Double and long double would be a second, different rounding: never wanted.
  operator double() const = delete;
  operator long double() const = delete;
  // Toward zero, as a cast of long double; values beyond 64 bits saturate.
  template <std::integral I>
  [[gnu::always_inline]] explicit operator I() const {
    return static_cast<I>(Truncated());
  }

  // Each operation inline where both operands are doubles and the double's
  // result is exact, out of line otherwise.
  [[gnu::always_inline]] friend SoftExtended operator+(SoftExtended a, SoftExtended b) {
    if (a.IsDouble() && b.IsDouble()) {
      if (const double sum = a.Double() + b.Double(); SumIsExact(a.Double(), b.Double(), sum)) return FromDouble(sum);
    }
    return Sum(a, b, false);
  }
  [[gnu::always_inline]] friend SoftExtended operator-(SoftExtended a, SoftExtended b) {
    if (a.IsDouble() && b.IsDouble()) {
      if (const double sum = a.Double() - b.Double(); SumIsExact(a.Double(), -b.Double(), sum)) return FromDouble(sum);
    }
    return Sum(a, b, true);
  }
  [[gnu::always_inline]] friend SoftExtended operator*(SoftExtended a, SoftExtended b) {
    if (a.IsDouble() && b.IsDouble() && ProductIsExact(a.Double(), b.Double())) return FromDouble(a.Double() * b.Double());
    return Product(a, b);
  }
  [[gnu::always_inline]] friend SoftExtended operator/(SoftExtended a, SoftExtended b) {
    if (a.IsDouble() && b.IsDouble() && QuotientIsExact(a.Double(), b.Double())) return FromDouble(a.Double() / b.Double());
    return Quotient(a, b);
  }
  [[gnu::always_inline]] friend SoftExtended operator-(SoftExtended a) {
    if (a.IsDouble()) return FromDouble(-a.Double());
    a.negative_ = !a.negative_;
    return a;
  }
  [[gnu::always_inline]] friend bool operator==(SoftExtended a, SoftExtended b) {
    if (a.IsDouble() && b.IsDouble()) return a.Double() == b.Double();
    return Compare(a, b) == 0;
  }
  [[gnu::always_inline]] friend std::partial_ordering operator<=>(SoftExtended a, SoftExtended b) {
    if (a.IsDouble() && b.IsDouble()) return a.Double() <=> b.Double();
    return Compare(a, b);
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

  [[gnu::always_inline]] friend SoftExtended Abs(SoftExtended x) {
    if (x.IsDouble()) return FromDouble(std::fabs(x.Double()));
    x.negative_ = false;
    return x;
  }
  // Nearest whole number, ties to even (rint in the default rounding mode,
  // which nothing changes); the sign of zero kept.
  [[gnu::always_inline]] friend SoftExtended RoundToWhole(SoftExtended x) {
    return x.IsDouble() ? FromDouble(std::rint(x.Double())) : WholeNearest(x);
  }
  // Greatest whole number not above x.
  [[gnu::always_inline]] friend SoftExtended FloorToWhole(SoftExtended x) {
    return x.IsDouble() ? FromDouble(std::floor(x.Double())) : WholeBelow(x);
  }
  // Nearest integer, ties to even; INT64_MIN for NaN, infinities and values
  // that round beyond 64 bits, as the x87's fistp gives them. Below 2^63 in
  // magnitude a double rounds to a whole double still below it.
  [[gnu::always_inline]] friend std::int64_t NearestInt64(SoftExtended x) {
    if (!x.IsDouble()) return NearestInteger(x);
    const double whole = std::rint(x.Double());
    return std::fabs(whole) < 0x1p63 ? static_cast<std::int64_t>(whole) : INT64_MIN;
  }
  [[gnu::always_inline]] friend bool SignBit(SoftExtended x) { return x.IsDouble() ? std::signbit(x.Double()) : x.negative_; }
  [[gnu::always_inline]] friend bool IsNan(SoftExtended x) {
    return x.IsDouble() ? x.Double() != x.Double() : x.exponent_ == kSpecial && x.significand_ != 0;
  }
  [[gnu::always_inline]] friend bool IsInfinite(SoftExtended x) {
    return x.IsDouble() ? std::fabs(x.Double()) == HUGE_VAL : x.exponent_ == kSpecial && x.significand_ == 0;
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
  [[gnu::always_inline]] static std::uint64_t BitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }
  [[gnu::always_inline]] static double DoubleOf(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  [[gnu::always_inline]] bool IsDouble() const { return exponent_ == kDouble; }
  [[gnu::always_inline]] double Double() const { return DoubleOf(significand_); }
  [[gnu::always_inline]] static SoftExtended FromDouble(double value) { return {false, BitsOf(value), kDouble}; }
  SoftExtended Parts() const;

  // A double's significand as a whole number, 0 for zeros, subnormals,
  // infinities and NaN, which take the long way.
  [[gnu::always_inline]] static std::uint64_t NormalSignificand(double value) {
    const auto bits = BitsOf(value);
    const std::uint64_t biased = (bits >> 52) & 0x7FF;
    if (biased == 0 || biased == 0x7FF) return 0;
    return (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  }
  // x + y rounded to a double is exact when the rounding error, found
  // exactly from the rounded sum (Knuth's two-sum, valid for any finite
  // doubles whose sum does not overflow), is zero; an infinite or NaN
  // operand or sum gives a NaN error, which is not.
  [[gnu::always_inline]] static bool SumIsExact(double x, double y, double sum) {
    const double yPart = sum - x;
    return (x - (sum - yPart)) + (y - yPart) == 0;
  }
  // Significands of 53 bits together, both normal, multiply exactly; a
  // normal, finite product at least 2^-1000 is then that exact product.
  // Zeros, subnormals, infinities and NaN take the long way.
  [[gnu::always_inline]] static bool ProductIsExact(double x, double y) {
    const std::uint64_t sx = NormalSignificand(x), sy = NormalSignificand(y);
    if (sx == 0 || sy == 0) return false;
    const int bits = 128 - std::countr_zero(sx) - std::countr_zero(sy) - 2 * 11;  // significant bits of both
    const double product = std::fabs(x * y);
    return bits <= 53 && product >= 0x1p-1000 && product <= 0x1p1000;
  }
  // Division by a power of 2 is exact while the quotient stays normal.
  [[gnu::always_inline]] static bool QuotientIsExact(double x, double y) {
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
  [[gnu::always_inline]] static SoftExtended FromInteger(bool negative, std::uint64_t magnitude) {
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
  // The operations out of line, on any operands: each takes them in parts.
  static SoftExtended Sum(SoftExtended a, SoftExtended b, bool subtract);
  static SoftExtended SpecialSum(SoftExtended a, SoftExtended b);
  static SoftExtended Product(SoftExtended a, SoftExtended b);
  static SoftExtended Quotient(SoftExtended a, SoftExtended b);
  static std::partial_ordering Compare(SoftExtended a, SoftExtended b);
  static float SingleOf(SoftExtended x);
  static SoftExtended WholeNearest(SoftExtended x);
  static SoftExtended WholeBelow(SoftExtended x);
  static std::int64_t NearestInteger(SoftExtended x);
  std::int64_t Truncated() const;
  // The nearest whole magnitude, ties to even, of a regular value below 2^63.
  std::uint64_t NearestMagnitude() const;

  std::uint64_t significand_ = 0;
  std::int32_t exponent_ = kZero;
  bool negative_ = false;
};

}  // namespace vgademo
