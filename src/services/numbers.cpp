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

#if VGADEMO_SOFT_EXTENDED || LDBL_MANT_DIG != 64
void UseExtendedPrecision() {}
bool ExtendedPrecisionInUse() { return true; }
#else
namespace {

// The control word's precision (bits 8-9, 3 for a 64-bit significand) and
// rounding (bits 10-11, 0 for nearest even).
constexpr unsigned short kModeBits = 0x0F00;
constexpr unsigned short kExtendedNearest = 0x0300;

unsigned short ControlWord() {
  unsigned short word;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

}  // namespace

void UseExtendedPrecision() {
  const unsigned short word = static_cast<unsigned short>((ControlWord() & ~kModeBits) | kExtendedNearest);
  __asm__ volatile("fldcw %0" : : "m"(word));
}

bool ExtendedPrecisionInUse() { return (ControlWord() & kModeBits) == kExtendedNearest; }
#endif

}  // namespace vgademo
