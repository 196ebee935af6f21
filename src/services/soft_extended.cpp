#include "services/soft_extended.h"

#include <bit>
#include <cmath>

namespace vgademo {

SoftExtended SoftExtended::Parts() const {
  if (!IsDouble()) return *this;
  const std::uint64_t bits = significand_;
  const bool negative = (bits >> 63) != 0;
  const std::uint64_t biased = (bits >> 52) & 0x7FF, fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) return {negative, fraction != 0 ? 1u : 0u, kSpecial};
  if (biased == 0) return FromMagnitude(negative, fraction, -1074);
  return {negative, (fraction | (std::uint64_t{1} << 52)) << 11, static_cast<std::int32_t>(biased) - 1075 - 11};
}

SoftExtended SoftExtended::Sum(SoftExtended a, SoftExtended b, bool subtract) {
  a = a.Parts();
  b = b.Parts();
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
  a = a.Parts();
  b = b.Parts();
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
  a = a.Parts();
  b = b.Parts();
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

SoftExtended SoftExtended::WholeNearest(SoftExtended x) {
  if (!x.IsRegular() || x.exponent_ >= 0) return x;
  return SoftExtended::FromMagnitude(x.negative_, x.NearestMagnitude(), 0);
}

std::int64_t SoftExtended::NearestInteger(SoftExtended x) {
  if (!x.IsRegular()) return x.exponent_ == SoftExtended::kZero ? 0 : INT64_MIN;
  if (x.exponent_ >= 0) return INT64_MIN;  // 2^63 or more in magnitude
  const std::uint64_t whole = x.NearestMagnitude();
  if (whole > static_cast<std::uint64_t>(INT64_MAX)) return INT64_MIN;
  return x.negative_ ? -static_cast<std::int64_t>(whole) : static_cast<std::int64_t>(whole);
}

SoftExtended SoftExtended::WholeBelow(SoftExtended x) {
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

float SoftExtended::SingleOf(SoftExtended x) {
  x = x.Parts();
  std::uint32_t bits = x.negative_ ? 0x80000000u : 0;
  if (x.exponent_ == kSpecial) {
    bits |= x.significand_ != 0 ? 0x7FC00000u : 0x7F800000u;
  } else if (x.significand_ != 0) {
    // The single's biased exponent; below 1 the value is subnormal and
    // keeps fewer than 24 bits.
    const std::int64_t biased = std::int64_t{x.exponent_} + 63 + 127;
    if (biased >= 255) {
      bits |= 0x7F800000u;
    } else {
      const std::int64_t drop = biased >= 1 ? 40 : 41 - biased;
      if (drop <= 64) {
        const auto kept = drop == 64 ? 0u : static_cast<std::uint32_t>(x.significand_ >> drop);
        const std::uint64_t rest = drop == 64 ? x.significand_ : x.significand_ << (64 - drop);  // the dropped bits, on top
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

SoftExtended SoftExtended::Product(SoftExtended a, SoftExtended b) {
  a = a.Parts();
  b = b.Parts();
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
