#include "services/numbers.h"

#include <cmath>

namespace vgademo {

std::string_view FaultMessage(Fault fault) {
  switch (fault) {
    case Fault::IllegalFunctionCall: return "Illegal function call";
    case Fault::Overflow: return "Overflow";
  }
  return "Illegal function call";
}

void RaiseFault(Fault fault) { throw FaultRaised{fault}; }

float Floor(ext x) { return Single(FloorToWhole(x)); }

namespace {
// Rounds to nearest, ties to even, checking the result against [lo, hi].
std::int64_t RoundChecked(ext x, std::int64_t lo, std::int64_t hi) {
  const ext r = RoundToWhole(x);
  if (!(r >= lo && r <= hi)) RaiseFault(Fault::Overflow);
  return static_cast<std::int64_t>(r);
}
}  // namespace

std::int16_t RoundToInt(ext x) { return static_cast<std::int16_t>(RoundChecked(x, INT16_MIN, INT16_MAX)); }

std::int32_t RoundToLong(ext x) { return static_cast<std::int32_t>(RoundChecked(x, INT32_MIN, INT32_MAX)); }

float Single(ext x) {
  const float f = static_cast<float>(x);
  if (std::isinf(f) && !IsInfinite(x)) RaiseFault(Fault::Overflow);
  return f;
}

}  // namespace vgademo
