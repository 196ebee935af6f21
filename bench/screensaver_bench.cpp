// The program as a screensaver beside two of the hacks Debian's screensaver
// comes with (xscreensaver-data's deco, which sleeps most of the time, and
// popsquares), one after another on the one private Xvfb (1280x1024, no
// GPU): each one's share of one CPU, its own and the X server's over the
// same seconds, and the program's ratio to deco's; the program full screen
// and drawing into the root window (--root, as the screensaver starts it),
// cycling through all twelve effects with --cycle, with its wake-ups per
// displayed frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "display.h"
#include "support/process_usage.h"
#include "support/xvfb_session.h"

namespace vgademo::bench {
namespace {

constexpr const char* kHacks = "/usr/libexec/xscreensaver/";
constexpr int kCycleSeconds = 3;
constexpr int kMeasuredSeconds = 12 * kCycleSeconds;  // the twelve effects once

struct Share {
  double percent = 0;  // of one CPU, with the X server's
  double serverPercent = 0;
  double wakeupsPerFrame = 0;
};

// One program on the display: settled for a second and a half, then
// measured.
std::optional<Share> ShareOf(const std::string& binary, const std::vector<std::string>& args, std::string& error) {
  const std::string display = BenchDisplay(error);
  if (display.empty()) return std::nullopt;
  if (access(binary.c_str(), X_OK) != 0) {
    error = binary + " is missing: install the Debian package xscreensaver-data";
    return std::nullopt;
  }
  testing::RunningDemo run(args, testing::EnvironmentFor(display), binary);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const pid_t server = BenchDisplayServer();
  const auto start = std::chrono::steady_clock::now();
  const auto before = testing::UsageOf(run.pid()), serverBefore = testing::UsageOf(server);
  std::this_thread::sleep_for(std::chrono::seconds(kMeasuredSeconds));
  const auto after = testing::UsageOf(run.pid()), serverAfter = testing::UsageOf(server);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.Signal(SIGTERM);
  run.Wait(10);
  if (!before || !after || !serverBefore || !serverAfter) {
    error = binary + " did not run to the end: " + run.err();
    return std::nullopt;
  }
  Share share;
  share.serverPercent = 100 * (serverAfter->cpuSeconds - serverBefore->cpuSeconds) / wall;
  share.percent = 100 * (after->cpuSeconds - before->cpuSeconds) / wall + share.serverPercent;
  share.wakeupsPerFrame = static_cast<double>(after->wakeups - before->wakeups) / (wall * RefreshHertz());
  return share;
}

void BM_ScreensaverSideBySide(benchmark::State& state) {
  const std::string cycle = std::to_string(kCycleSeconds);
  const struct {
    const char* name;
    std::string binary;
    std::vector<std::string> args;
  } subjects[] = {
      {"deco", std::string(kHacks) + "deco", {"-root"}},
      {"popsquares", std::string(kHacks) + "popsquares", {"-root"}},
      {"vgademo_full_screen", VGADEMO_BINARY, {"--cycle", cycle}},
      {"vgademo_root", VGADEMO_BINARY, {"--root", "--cycle", cycle}},
  };
  for (auto _ : state) {
    double deco = 0;
    for (const auto& subject : subjects) {
      std::string error;
      const auto share = ShareOf(subject.binary, subject.args, error);
      if (!share) return state.SkipWithError(error.c_str());
      const std::string name = subject.name;
      if (name == "deco") deco = share->percent;
      state.counters[name + "_cpu_percent"] = share->percent;
      state.counters[name + "_server_percent"] = share->serverPercent;
      if (name.rfind("vgademo", 0) == 0) {
        state.counters[name + "_ratio_to_deco"] = deco > 0 ? share->percent / deco : 0;
        state.counters[name + "_wakeups_per_frame"] = share->wakeupsPerFrame;
      }
    }
  }
}

const bool registered = [] {
  benchmark::RegisterBenchmark("Screensaver/side_by_side", BM_ScreensaverSideBySide)
      ->Iterations(1)
      ->Repetitions(1)
      ->Unit(benchmark::kSecond);
  return true;
}();

}  // namespace
}  // namespace vgademo::bench
