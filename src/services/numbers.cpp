#include "services/numbers.h"

#include <cmath>
#include <limits>

namespace vgademo {

std::string_view FaultMessage(Fault fault) {
  switch (fault) {
    case Fault::IllegalFunctionCall: return "Illegal function call";
    case Fault::Overflow: return "Overflow";
  }
  return "Illegal function call";
}

void RaiseFault(Fault fault) { throw FaultRaised{fault}; }

float Floor(ext x) { return Single(std::floor(x)); }

namespace {
// Rounds to nearest, ties to even (the default rounding mode, never changed
// by this program), checking the result against [lo, hi]. rint rounds as
// nearbyint does; it only may raise the inexact flag, which nothing reads,
// and it is many times cheaper on every coordinate of every request.
std::int64_t RoundChecked(ext x, std::int64_t lo, std::int64_t hi) {
  const ext r = std::rint(x);
  if (!(r >= static_cast<ext>(lo) && r <= static_cast<ext>(hi))) RaiseFault(Fault::Overflow);
  return static_cast<std::int64_t>(r);
}
}  // namespace

std::int16_t RoundToInt(ext x) { return static_cast<std::int16_t>(RoundChecked(x, INT16_MIN, INT16_MAX)); }

std::int32_t RoundToLong(ext x) { return static_cast<std::int32_t>(RoundChecked(x, INT32_MIN, INT32_MAX)); }

float Single(ext x) {
  const float f = static_cast<float>(x);
  if (std::isinf(f) && !std::isinf(x)) RaiseFault(Fault::Overflow);
  return f;
}

}  // namespace vgademo
