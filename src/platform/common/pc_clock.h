#pragma once
// The time of day as a PC's clock gives it: the operating system counts timer
// ticks of 65536 / 1193180 s (about 55 ms) and derives the hundredths from
// the tick, so every read within one tick gives the same value.
#include <cstdint>

namespace vgademo {

inline constexpr std::int64_t kMicrosPerDay = 86'400'000'000;

// Hundredths since midnight, 0..8639999, for a time of day in microseconds.
std::int32_t TickHundredths(std::int64_t microsSinceMidnight);

// The local time of day. The offset from UTC is looked up again every quarter
// of an hour, often enough to follow a daylight-saving change, so a read is a
// clock read and a little arithmetic.
class LocalClock {
 public:
  std::int64_t MicrosSinceMidnight();

 private:
  std::int64_t offsetSeconds_ = 0;
  std::int64_t offsetValidUntil_ = 0;  // UTC seconds
};

}  // namespace vgademo
