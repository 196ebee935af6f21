#pragma once
// Extended precision in software, for targets whose long double is not the
// 64-bit-significand format: each operation gives the exact result rounded
// once to a 64-bit significand, to nearest with ties to even. Only what the
// program's expressions use: singles and integers in, + - * /, comparisons,
// whole-number rounding, and one rounding to a single when stored.
#include <bit>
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
  SoftExtended(I value) : SoftExtended(FromMagnitude(value < 0, Magnitude(value), 0)) {}  // NOLINT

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

  friend SoftExtended operator+(SoftExtended a, SoftExtended b) { return Sum(a, b, false); }
  friend SoftExtended operator-(SoftExtended a, SoftExtended b) { return Sum(a, b, true); }
  friend SoftExtended operator*(SoftExtended a, SoftExtended b);
  friend SoftExtended operator/(SoftExtended a, SoftExtended b);
  friend SoftExtended operator-(SoftExtended a) {
    a.negative_ = !a.negative_;
    return a;
  }
  friend bool operator==(SoftExtended a, SoftExtended b) { return (a <=> b) == 0; }
  friend std::partial_ordering operator<=>(SoftExtended a, SoftExtended b);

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
    x.negative_ = false;
    return x;
  }
  // Nearest whole number, ties to even; the sign of zero kept.
  friend SoftExtended RoundToWhole(SoftExtended x);
  // Greatest whole number not above x.
  friend SoftExtended FloorToWhole(SoftExtended x);
  friend bool SignBit(SoftExtended x) { return x.negative_; }
  friend bool IsNan(SoftExtended x) { return x.exponent_ == kSpecial && x.significand_ != 0; }
  friend bool IsInfinite(SoftExtended x) { return x.exponent_ == kSpecial && x.significand_ == 0; }

 private:
  __extension__ typedef unsigned __int128 Wide;  // the exact sums and products before rounding

  // A finite non-zero value is significand_ * 2^exponent_ with the
  // significand's top bit set. Zero has significand 0 and the lowest
  // exponent, infinity 0 and kSpecial, NaN 1 and kSpecial, so that comparing
  // (exponent_, significand_) orders magnitudes.
  static constexpr std::int32_t kZero = INT32_MIN;
  static constexpr std::int32_t kSpecial = INT32_MAX;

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
  // magnitude * 2^exponent rounded to 64 bits; magnitude is not 0.
  static SoftExtended Rounded(bool negative, Wide magnitude, std::int32_t exponent) {
    const auto high = static_cast<std::uint64_t>(magnitude >> 64);
    const int shift = high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(magnitude));
    magnitude <<= shift;
    std::uint64_t significand = static_cast<std::uint64_t>(magnitude >> 64);
    const auto rest = static_cast<std::uint64_t>(magnitude);
    exponent += 64 - shift;
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    if (rest > kHalf || (rest == kHalf && (significand & 1) != 0)) {
      if (++significand == 0) {
        significand = kHalf;
        ++exponent;
      }
    }
    return {negative, significand, exponent};
  }
  static SoftExtended Sum(SoftExtended a, SoftExtended b, bool subtract) {
    b.negative_ = b.negative_ != subtract;
    if (!a.IsRegular() || !b.IsRegular()) return SpecialSum(a, b);
    if (a.exponent_ < b.exponent_ || (a.exponent_ == b.exponent_ && a.significand_ < b.significand_)) std::swap(a, b);
    // Both significands with 63 bits of room below, the smaller one shifted
    // into line; bits shifted out leave a sticky lowest bit, which is enough
    // for the rounding because the room below is so wide.
    const Wide large = static_cast<Wide>(a.significand_) << 63;
    Wide small = static_cast<Wide>(b.significand_) << 63;
    const std::uint32_t apart = static_cast<std::uint32_t>(a.exponent_) - static_cast<std::uint32_t>(b.exponent_);
    if (apart >= 127) {
      small = 1;
    } else if (apart != 0) {
      const bool lost = (small & ((Wide{1} << apart) - 1)) != 0;
      small = (small >> apart) | static_cast<Wide>(lost);
    }
    const Wide magnitude = a.negative_ == b.negative_ ? large + small : large - small;
    if (magnitude == 0) return {false, 0, kZero};
    return Rounded(a.negative_, magnitude, a.exponent_ - 63);
  }
  static SoftExtended SpecialSum(SoftExtended a, SoftExtended b);
  std::int64_t Truncated() const;

  std::uint64_t significand_ = 0;
  std::int32_t exponent_ = kZero;
  bool negative_ = false;
};

inline SoftExtended::SoftExtended(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  negative_ = (bits >> 31) != 0;
  const std::uint32_t biased = (bits >> 23) & 0xFF, fraction = bits & 0x7FFFFF;
  if (biased == 0xFF) {
    significand_ = fraction != 0 ? 1 : 0;
    exponent_ = kSpecial;
  } else if (biased == 0) {
    *this = FromMagnitude(negative_, fraction, -149);
  } else {
    significand_ = static_cast<std::uint64_t>(fraction | 0x800000) << 40;
    exponent_ = static_cast<std::int32_t>(biased) - 150 - 40;
  }
}

inline SoftExtended::operator float() const {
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
        const Wide scaled = static_cast<Wide>(significand_) << 64 >> drop;  // kept bits above bit 64
        const auto kept = static_cast<std::uint32_t>(scaled >> 64);
        const auto rest = static_cast<std::uint64_t>(scaled);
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

inline SoftExtended operator*(SoftExtended a, SoftExtended b) {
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
  return SoftExtended::Rounded(negative, product, a.exponent_ + b.exponent_);
}

}  // namespace vgademo
