#pragma once
// Number rules every effect relies on: variables are IEEE singles, every
// expression is evaluated in extended precision and rounded once when stored.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "services/soft_extended.h"

namespace vgademo {

// Extended-precision intermediate: a 64-bit significand, rounded to nearest
// even after each operation. Write `ext(a) / b + a` where an expression could
// be inexact in single precision; assigning the result to a float variable is
// the single rounding on store. Where long double is that format (x86-64) it
// is the hardware's; elsewhere, or when VGADEMO_SOFT_EXTENDED forces it, the
// same arithmetic in software. Both forms offer Abs, RoundToWhole,
// FloorToWhole, SignBit, IsNan and IsInfinite.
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
inline bool SignBit(ext x) { return std::signbit(x); }
inline bool IsNan(ext x) { return std::isnan(x); }
inline bool IsInfinite(ext x) { return std::isinf(x); }
#endif

enum class Fault : std::uint8_t { IllegalFunctionCall, Overflow };

// The program's fault message for a fault, as the fault report shows it.
std::string_view FaultMessage(Fault fault);
inline constexpr std::string_view kReturnPrompt = "Hit any key to return to system";

// Thrown by RaiseFault; caught only where the run ends, which reports it.
struct FaultRaised {
  Fault fault;
};

// The one path by which a domain violation stops the program.
[[noreturn]] void RaiseFault(Fault fault);

// Greatest whole number not above x, as a single.
float Floor(ext x);
// Nearest integer, halves to the even neighbour; Overflow outside 16 bits.
std::int16_t RoundToInt(ext x);
// Nearest integer, halves to the even neighbour; Overflow outside 32 bits.
std::int32_t RoundToLong(ext x);
// Rounds once to single precision; Overflow when beyond the single range.
float Single(ext x);

}  // namespace vgademo
