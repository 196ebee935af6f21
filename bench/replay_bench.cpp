// The size of a saved run per hour of each effect, against the megabyte an
// hour's replay should stay well under: with a clock that keeps classic
// time (the window at --speed 1 keeping pace) and with the real clock while
// the program draws unpaced (the window at --speed max, less presenting).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/replay.h"
#include "app/run.h"
#include "platform/common/pc_clock.h"
#include "services/classic_time.h"
#include "support/stand_in_platforms.h"

namespace vgademo::bench {
namespace {

constexpr double kClassicSeconds = 120;  // of each effect, scaled to an hour
constexpr double kRealSeconds = 3;
constexpr std::int64_t kNoon = 12LL * 60 * 60 * 1'000'000;

// Ends the run once its time is up; the clock reads that time of day from noon.
class TimedPlatform final : public testing::QuietPlatform {
 public:
  explicit TimedPlatform(bool classic) : classic_(classic), start_(std::chrono::steady_clock::now()) {}

  void AfterRequest(const Screen&, Request request, std::uint32_t pixels) override {
    classicMicros_ += ClassicCost(request).baseMicros + ClassicCost(request).perPixelMicros * pixels;
  }
  void AfterPoll(std::uint64_t) override {
    classicMicros_ += kClassicPollMicros;
    if (Seconds() >= (classic_ ? kClassicSeconds : kRealSeconds)) throw RunEnded{EndReason::MaxPolls, 0};
  }
  std::int32_t TimeOfDayHundredths() override {
    return TickHundredths(kNoon + static_cast<std::int64_t>(Seconds() * 1e6));
  }

 private:
  double Seconds() const {
    if (classic_) return classicMicros_ / 1e6;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }
  bool classic_;
  std::chrono::steady_clock::time_point start_;
  double classicMicros_ = 0;
};

void ReplaySize(benchmark::State& state, int effect, bool classic) {
  double bytes = 0;
  for (auto _ : state) {
    TimedPlatform platform(classic);
    CommandLine line;
    line.startEffect = effect;
    line.saveRunPath = "unused";
    Run run(platform, line, nullptr);
    const RunOutcome outcome = run.Go();
    bytes = static_cast<double>(FormatReplay(run.saver->Ended(outcome.reason, outcome.status)).size());
  }
  const double hourBytes = bytes * 3600 / (classic ? kClassicSeconds : kRealSeconds);
  state.counters["bytes_per_hour"] = hourBytes;
  state.counters["share_of_1MB"] = hourBytes / 1e6;
}

const bool kRegistered = [] {
  for (const bool classic : {true, false}) {
    for (int effect = 1; effect <= 12; ++effect) {
      const std::string name = std::string(classic ? "ReplaySizeClassic" : "ReplaySizeUnpaced") + "/effect" +
                               (effect < 10 ? "0" : "") + std::to_string(effect);
      benchmark::RegisterBenchmark(name.c_str(), ReplaySize, effect, classic)->Iterations(1)->Unit(benchmark::kSecond);
    }
  }
  return true;
}();

}  // namespace
}  // namespace vgademo::bench
