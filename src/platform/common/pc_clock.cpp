#include "platform/common/pc_clock.h"

#include <ctime>

namespace vgademo {
namespace {

constexpr std::int64_t kTimerHertz = 1193180;
constexpr std::int64_t kTickDivisor = 65536;

}  // namespace

std::int32_t TickHundredths(std::int64_t microsSinceMidnight) {
  // One second holds 18.2 ticks; the 18 whole ones turn back into 98 hundredths, not 100.
  const std::int64_t ticks = microsSinceMidnight * kTimerHertz / (kTickDivisor * 1'000'000);
  return static_cast<std::int32_t>(ticks * kTickDivisor * 100 / kTimerHertz);
}

std::int64_t LocalClock::MicrosSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const std::int64_t seconds = now.tv_sec;
  if (seconds >= offsetValidUntil_) {
    tm local{};
    const std::time_t t = now.tv_sec;
#ifdef _WIN32
    // Windows's C library keeps no offset in the local time: the local time
    // read back as if universal gives it.
    localtime_s(&local, &t);
    offsetSeconds_ = _mkgmtime(&local) - t;
#else
    localtime_r(&t, &local);
    offsetSeconds_ = local.tm_gmtoff;
#endif
    offsetValidUntil_ = (seconds / 900 + 1) * 900;
  }
  std::int64_t micros = ((seconds + offsetSeconds_) % 86400) * 1'000'000 + now.tv_nsec / 1000;
  if (micros < 0) micros += kMicrosPerDay;
  return micros;
}

}  // namespace vgademo
