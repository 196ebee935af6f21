#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/posix/stop_signals.h"

namespace vgademo {

namespace {
constexpr std::int32_t kHundredthsPerDay = 24 * 60 * 60 * 100;
}

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options) : options_(std::move(options)) {
  // Keys of one poll keep their script order.
  std::stable_sort(options_.keys.begin(), options_.keys.end(),
                   [](const ScriptedKey& a, const ScriptedKey& b) { return a.poll < b.poll; });
  CatchStopSignals();
}

HeadlessPlatform::~HeadlessPlatform() { ReleaseStopSignals(); }

void HeadlessPlatform::FillTypeAhead(TypeAhead& typeAhead) {
  const std::uint64_t pollNumber = pollsMade_ + 1;
  // Keys scripted for polls already past were entered then; a key that finds
  // the buffer full is dropped, as the keyboard does.
  while (nextKey_ < options_.keys.size() && options_.keys[nextKey_].poll <= pollNumber) {
    typeAhead.Push(options_.keys[nextKey_].key);
    ++nextKey_;
  }
}

void HeadlessPlatform::AfterPoll(std::uint64_t pollNumber) {
  pollsMade_ = pollNumber;
  EndRunOnStopSignal();
  if (options_.maxPolls && pollNumber >= *options_.maxPolls) throw RunEnded{EndReason::MaxPolls, kSuccessStatus};
}

std::int32_t HeadlessPlatform::TimeOfDayHundredths() {
  const std::uint64_t advanced = options_.pollsPerHundredth == 0 ? 0 : pollsMade_ / options_.pollsPerHundredth;
  return static_cast<std::int32_t>((static_cast<std::uint64_t>(options_.startHundredths) + advanced) % kHundredthsPerDay);
}

void HeadlessPlatform::ShowFault(const Screen&, std::string_view message) {
  // Nobody is there to press a key: report and go on to the end at once.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace vgademo
