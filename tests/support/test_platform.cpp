#include "support/test_platform.h"

#include <algorithm>

namespace vgademo::testing {

void TestPlatform::AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) {
  requests.push_back({request, pixels, pollsMade});
  if (onRequest) onRequest(screen, request, pixels);
}

void TestPlatform::FillTypeAhead(TypeAhead& typeAhead) {
  const auto [first, last] = keys.equal_range(pollsMade + 1);
  for (auto it = first; it != last; ++it) typeAhead.Push(it->second);
}

void TestPlatform::AfterPoll(std::uint64_t pollNumber) {
  pollsMade = pollNumber;
  if (maxPolls && pollNumber >= *maxPolls) throw RunEnded{EndReason::MaxPolls, 0};
}

std::size_t TestPlatform::Count(Request request) const {
  return static_cast<std::size_t>(
      std::count_if(requests.begin(), requests.end(), [&](const RecordedRequest& r) { return r.request == request; }));
}

bool TestRun::RunEffect(void (*entry)(Program&)) {
  try {
    entry(program);
    return true;
  } catch (const RunEnded&) {
    return false;
  }
}

}  // namespace vgademo::testing
