#include "services/numbers.h"

#include <cmath>

namespace vgademo {

float Floor(ext x) {
  // The nearest integer, one lower where it lies above x, is the floor; a
  // single holds it after one rounding, as it holds the whole ext. Zeros
  // keep their sign, and what NearestInt64 cannot give takes the long way.
  const std::int64_t r = NearestInt64(x);
  if (r == kNoInt64 || x == 0) return Single(FloorToWhole(x));
  return static_cast<float>(r > x ? r - 1 : r);
}

float Single(ext x) {
  const float f = static_cast<float>(x);
  if (std::isinf(f) && !IsInfinite(x)) RaiseFault(Fault::Overflow);
  return f;
}

}  // namespace vgademo
