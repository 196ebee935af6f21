#pragma once
// Number rules every effect relies on: variables are IEEE singles, every
// expression is evaluated in extended precision and rounded once when stored.
#include <cstdint>
#include <limits>
#include <string_view>

namespace vgademo {

// Extended-precision intermediate (64-bit significand on x86-64). Write
// `ext(a) / b + a` where an expression could be inexact in single precision;
// assigning the result to a float variable is the single rounding on store.
using ext = long double;
static_assert(std::numeric_limits<ext>::digits == 64, "the number rules need a 64-bit significand for intermediates");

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
