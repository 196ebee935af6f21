#include "services/soft_extended.h"

#include <bit>
#include <cmath>

namespace vgademo {

SoftExtended SoftExtended::SpecialSum(SoftExtended a, SoftExtended b) {
  if (IsNan(a) || IsNan(b)) return {false, 1, kSpecial};
  if (IsInfinite(a) && IsInfinite(b)) return a.negative_ == b.negative_ ? a : SoftExtended{false, 1, kSpecial};
  if (IsInfinite(a)) return a;
  if (IsInfinite(b)) return b;
  // At least one zero: the other operand, or a zero negative only when both are.
  if (b.exponent_ == kZero) return a.exponent_ == kZero ? SoftExtended{a.negative_ && b.negative_, 0, kZero} : a;
  return b;
}

SoftExtended SoftExtended::Quotient(SoftExtended a, SoftExtended b) {
  const bool negative = a.negative_ != b.negative_;
  if (!a.IsRegular() || !b.IsRegular()) {
    const bool aZero = a.exponent_ == SoftExtended::kZero, bZero = b.exponent_ == SoftExtended::kZero;
    if (IsNan(a) || IsNan(b) || (aZero && bZero) || (IsInfinite(a) && IsInfinite(b))) return {negative, 1, SoftExtended::kSpecial};
    if (IsInfinite(a) || bZero) return {negative, 0, SoftExtended::kSpecial};
    return {negative, 0, SoftExtended::kZero};
  }
  if (b.significand_ == std::uint64_t{1} << 63) {  // a power of 2: exact
    return {negative, a.significand_, a.exponent_ - b.exponent_ - 63};
  }
  // A dividend shifted so that the quotient has exactly 64 bits; the
  // remainder against half the divisor gives the rounding, as the two bits
  // below the quotient that Rounded reads.
  const int shift = a.significand_ >= b.significand_ ? 63 : 64;
  std::uint64_t quotient;
  unsigned below;
  if (const int zeros = std::countr_zero(b.significand_); zeros >= 32) {
    // A divisor of 32 bits or fewer, as every single and most integers
    // are: long division in two 64-bit steps, where 128 bits take a long
    // routine on machines without such a division. The dividend shifted
    // by shift - zeros over the divisor's bits has the same quotient, and
    // its remainder is the whole one shifted down by zeros.
    const std::uint64_t divisor = b.significand_ >> zeros;
    const int rest = shift - zeros;  // 0 to 32
    const std::uint64_t high = a.significand_ / divisor, carried = (a.significand_ % divisor) << rest;
    quotient = (high << rest) + carried / divisor;
    const std::uint64_t twiceRemainder = (carried % divisor) << 1;
    below = twiceRemainder > divisor ? 3 : twiceRemainder == divisor ? 2 : twiceRemainder != 0 ? 1 : 0;
  } else {
    const Wide dividend = static_cast<Wide>(a.significand_) << shift;
    quotient = static_cast<std::uint64_t>(dividend / b.significand_);
    const Wide twiceRemainder = (dividend - static_cast<Wide>(quotient) * b.significand_) << 1;
    below = twiceRemainder > b.significand_ ? 3 : twiceRemainder == b.significand_ ? 2 : twiceRemainder != 0 ? 1 : 0;
  }
  return SoftExtended::Rounded(negative, quotient, static_cast<std::uint64_t>(below) << 62, a.exponent_ - b.exponent_ - shift);
}

std::partial_ordering SoftExtended::Compare(SoftExtended a, SoftExtended b) {
  if (IsNan(a) || IsNan(b)) return std::partial_ordering::unordered;
  const bool aZero = a.exponent_ == SoftExtended::kZero, bZero = b.exponent_ == SoftExtended::kZero;
  if (aZero && bZero) return std::partial_ordering::equivalent;
  if (a.negative_ != b.negative_) return a.negative_ ? std::partial_ordering::less : std::partial_ordering::greater;
  // Same sign: order the magnitudes, reversed for negative values.
  std::strong_ordering magnitude = a.exponent_ <=> b.exponent_;
  if (magnitude == 0) magnitude = a.significand_ <=> b.significand_;
  return a.negative_ ? 0 <=> magnitude : magnitude <=> 0;
}

std::uint64_t SoftExtended::NearestMagnitude() const {
  std::uint64_t whole = 0, fraction = 0;
  if (exponent_ > -64) {
    whole = significand_ >> -exponent_;
    fraction = significand_ << (64 + exponent_);
  } else if (exponent_ == -64) {
    fraction = significand_;
  }  // below 2^-1: rounds to zero
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
  if (fraction > kHalf || (fraction == kHalf && (whole & 1) != 0)) ++whole;  // at most 2^63
  return whole;
}

SoftExtended RoundToWhole(SoftExtended x) {
  if (x.IsDouble()) return SoftExtended::FromDouble(std::nearbyint(x.Double()));
  if (!x.IsRegular() || x.exponent_ >= 0) return x;
  return SoftExtended::FromMagnitude(x.negative_, x.NearestMagnitude(), 0);
}

std::int64_t NearestInt64(SoftExtended x) {
  if (x.IsDouble()) {
    // Below 2^63 in magnitude a double rounds to a whole double still below it.
    const double whole = std::nearbyint(x.Double());
    return std::fabs(whole) < 0x1p63 ? static_cast<std::int64_t>(whole) : INT64_MIN;
  }
  if (!x.IsRegular()) return x.exponent_ == SoftExtended::kZero ? 0 : INT64_MIN;
  if (x.exponent_ >= 0) return INT64_MIN;  // 2^63 or more in magnitude
  const std::uint64_t whole = x.NearestMagnitude();
  if (whole > static_cast<std::uint64_t>(INT64_MAX)) return INT64_MIN;
  return x.negative_ ? -static_cast<std::int64_t>(whole) : static_cast<std::int64_t>(whole);
}

SoftExtended FloorToWhole(SoftExtended x) {
  if (x.IsDouble()) return SoftExtended::FromDouble(std::floor(x.Double()));
  if (!x.IsRegular() || x.exponent_ >= 0) return x;
  std::uint64_t whole = 0;
  bool fraction = true;
  if (x.exponent_ > -64) {
    whole = x.significand_ >> -x.exponent_;
    fraction = (x.significand_ << (64 + x.exponent_)) != 0;
  }
  if (x.negative_ && fraction) ++whole;
  return SoftExtended::FromMagnitude(x.negative_, whole, 0);
}

std::int64_t SoftExtended::Truncated() const {
  if (IsDouble()) {
    const double value = Double();
    if (std::isnan(value)) return 0;
    if (std::fabs(value) >= 0x1p63) return value < 0 ? INT64_MIN : INT64_MAX;
    return static_cast<std::int64_t>(value);
  }
  if (!IsRegular() || exponent_ <= -64) return IsInfinite(*this) ? (negative_ ? INT64_MIN : INT64_MAX) : 0;
  if (exponent_ >= 0) return negative_ ? INT64_MIN : INT64_MAX;
  const std::uint64_t whole = significand_ >> -exponent_;
  if (whole > static_cast<std::uint64_t>(INT64_MAX)) return negative_ ? INT64_MIN : INT64_MAX;
  return negative_ ? -static_cast<std::int64_t>(whole) : static_cast<std::int64_t>(whole);
}

}  // namespace vgademo
