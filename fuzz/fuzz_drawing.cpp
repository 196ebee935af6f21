// Drawing requests from anywhere: each request is an opcode byte followed by
// its arguments. Whatever the values (the whole 32-bit and single ranges,
// infinities, NaN), the screen holds attributes 0..15, nothing outside the
// pixels changes except through a palette request, and the only faults are
// the ones each service's domain allows.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "services/services.h"
#include "support/stand_in_platforms.h"

namespace {

using vgademo::ext;
using vgademo::Fault;

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  template <typename T>
  T Take() {
    T value{};
    const std::size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
  }
  // Half the time a raw single (any pattern, NaN and infinities included),
  // half the time a whole 32-bit number.
  ext Number() {
    if (Take<std::uint8_t>() & 1) return Take<float>();
    return Take<std::int32_t>();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vgademo::testing::QuietPlatform platform;
  vgademo::Services s(platform);
  s.SetScreenMode();
  Reader in{data, size};
  while (in.size > 0) {
    const std::uint8_t op = in.Take<std::uint8_t>() % 9;
    const vgademo::Palette paletteBefore = s.screen().palette;
    bool allowOverflow = false, allowIllegal = false;
    try {
      switch (op) {
        case 0: {
          allowOverflow = true;
          const ext x1 = in.Number(), y1 = in.Number(), x2 = in.Number(), y2 = in.Number();
          s.DrawLine(x1, y1, x2, y2, in.Take<std::int16_t>());
          break;
        }
        case 1: {
          allowOverflow = true;
          const ext x1 = in.Number(), y1 = in.Number(), x2 = in.Number(), y2 = in.Number();
          s.DrawBox(x1, y1, x2, y2, in.Take<std::int16_t>());
          break;
        }
        case 2: {
          allowOverflow = true;
          const ext x1 = in.Number(), y1 = in.Number(), x2 = in.Number(), y2 = in.Number();
          s.FillBox(x1, y1, x2, y2, in.Take<std::int16_t>());
          break;
        }
        case 3: {
          allowOverflow = allowIllegal = true;
          const ext x = in.Number(), y = in.Number();
          // Radii mostly small, so that circles stay cheap to draw.
          const ext radius = (in.Take<std::uint8_t>() % 8 == 0) ? in.Number() : ext(in.Take<std::int16_t>() % 300);
          s.DrawCircle(x, y, radius, in.Take<std::int16_t>());
          break;
        }
        case 4: {
          allowOverflow = true;
          const ext x = in.Number(), y = in.Number();
          s.PlotPixel(x, y, in.Take<std::int16_t>());
          break;
        }
        case 5: {
          allowIllegal = true;
          const int attribute = in.Take<std::int8_t>();
          s.SetPalette(attribute, in.Take<std::int32_t>());
          break;
        }
        case 6: s.ResetPalette(); break;
        case 7: s.ClearScreen(); break;
        case 8: {
          allowOverflow = true;
          const ext x = in.Number();
          vgademo::RoundToInt(x);
          break;
        }
      }
    } catch (const vgademo::FaultRaised& raised) {
      const bool allowed = (raised.fault == Fault::Overflow && allowOverflow) ||
                           (raised.fault == Fault::IllegalFunctionCall && allowIllegal);
      if (!allowed) std::abort();
    }
    if (op != 5 && op != 6 && !(s.screen().palette == paletteBefore)) std::abort();
    for (const vgademo::Rgb6& c : s.screen().palette) {
      if (c.red > 63 || c.green > 63 || c.blue > 63) std::abort();
    }
  }
  for (const std::uint8_t p : s.screen().pixels) {
    if (p > 15) std::abort();
  }
  return 0;
}
