#pragma once
// Number rules every effect relies on: variables are IEEE singles, every
// expression is evaluated in extended precision and rounded once when stored.
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "services/fault.h"
#include "services/soft_extended.h"

namespace vgademo {

// Extended-precision intermediate: a 64-bit significand, rounded to nearest
// even after each operation. Write `ext(a) / b + a` where an expression could
// be inexact in single precision; assigning the result to a float variable is
// the single rounding on store. Where long double is that format (x86-64) it
// is the hardware's; elsewhere, or when VGADEMO_SOFT_EXTENDED forces it, the
// same arithmetic in software. Both forms offer Abs, RoundToWhole,
// FloorToWhole, NearestInt64, SignBit, IsNan and IsInfinite.
#if VGADEMO_SOFT_EXTENDED || LDBL_MANT_DIG != 64
using ext = SoftExtended;
#else
using ext = long double;
inline ext Abs(ext x) { return std::fabs(x); }
// rint rounds as nearbyint does in the default mode, which nothing changes;
// it only may raise the inexact flag, which nothing reads, and is many times
// cheaper on every coordinate of every request.
inline ext RoundToWhole(ext x) { return std::rint(x); }
inline ext FloorToWhole(ext x) { return std::floor(x); }
// One fistp: it rounds by the control word, to nearest even as the program
// always leaves it, and stores what 64 bits cannot hold (NaN too) as the
// integer indefinite, INT64_MIN.
inline std::int64_t NearestInt64(ext x) {
  std::int64_t r;
  __asm__("fistpll %0" : "=m"(r) : "t"(x) : "st");
  return r;
}
inline bool SignBit(ext x) { return std::signbit(x); }
inline bool IsNan(ext x) { return std::isnan(x); }
inline bool IsInfinite(ext x) { return std::isinf(x); }
#endif

// The x87 rounds each step to the precision and in the direction its control
// word names, per thread: Linux starts every thread at a 64-bit significand
// rounding to nearest even, Windows at 53 bits. UseExtendedPrecision sets the
// calling thread's as every rule here needs it, where a thread that computes
// starts; ExtendedPrecisionInUse says whether it is so (always, where ext is
// in software).
void UseExtendedPrecision();
bool ExtendedPrecisionInUse();

// NearestInt64(x) is the nearest integer, halves to the even neighbour, or
// kNoInt64 for NaN, infinities and values that round beyond 64 bits: one
// step where rounding to a whole ext, comparing it and converting it take
// three, on every coordinate of every request. -2^63 itself gives kNoInt64
// too, and is outside every range asked for.
inline constexpr std::int64_t kNoInt64 = INT64_MIN;

// Nearest integer, halves to the even neighbour, checked against [lo, hi].
inline std::int64_t RoundChecked(ext x, std::int64_t lo, std::int64_t hi) {
  const std::int64_t r = NearestInt64(x);
  if (r < lo || r > hi) RaiseFault(Fault::Overflow);
  return r;
}

// Greatest whole number not above x, as a single.
float Floor(ext x);
// Nearest integer, halves to the even neighbour; Overflow outside 16 bits.
inline std::int16_t RoundToInt(ext x) { return static_cast<std::int16_t>(RoundChecked(x, INT16_MIN, INT16_MAX)); }
// Nearest integer, halves to the even neighbour; Overflow outside 32 bits.
inline std::int32_t RoundToLong(ext x) { return static_cast<std::int32_t>(RoundChecked(x, INT32_MIN, INT32_MAX)); }
// Rounds once to single precision; Overflow when beyond the single range.
float Single(ext x);

}  // namespace vgademo
