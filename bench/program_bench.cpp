// The whole program: keyboard polls per second of each effect and of the
// cycle of twelve with the virtual clock moving, headless and in the
// unthrottled window (whose figure is set against the headless one: the
// window's own cost is the difference), and the peak memory of a headless
// run of the vgademo binary.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display.h"
#include "support/process_usage.h"
#include "app/recording.h"
#include "platform/common/picture.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "sequencer/sequencer.h"
#include "services/classic_time.h"
#include "services/forwarding_platform.h"
#include "support/stand_in_platforms.h"

namespace vgademo::bench {
namespace {

constexpr std::uint64_t kPolls = 600'000;  // polls in each measured run
constexpr std::uint64_t kPollsPerHundredth = 50;
constexpr KeyEntry kKey{'a', 0};

// A run of `polls` polls in effect `effect`, reached by keys at the first
// polls; effect 0 stands for the cycle, each effect a twelfth of the polls.
HeadlessOptions RunOf(int effect, std::uint64_t polls = kPolls) {
  HeadlessOptions options;
  options.pollsPerHundredth = kPollsPerHundredth;
  if (effect == 0) {
    for (std::uint64_t e = 1; e < 12; ++e) options.keys.push_back({e * polls / 12, kKey});
    options.maxPolls = polls;
  } else {
    for (int e = 1; e < effect; ++e) options.keys.push_back({static_cast<std::uint64_t>(e), kKey});
    options.maxPolls = static_cast<std::uint64_t>(effect - 1) + polls;
  }
  return options;
}

std::string NameOf(int effect) {
  char name[16];
  std::snprintf(name, sizeof name, effect == 0 ? "cycle" : "effect%02d", effect);
  return name;
}

// The window, with the keys and the clock of a headless run: the same
// drawing requests reach it as reach the headless platform.
class ScriptedWindow final : public ForwardingPlatform {
 public:
  ScriptedWindow(SdlPlatform& window, HeadlessOptions script) : ForwardingPlatform(window), script_(std::move(script)) {}

  void FillTypeAhead(TypeAhead& typeAhead) override {
    ForwardingPlatform::FillTypeAhead(typeAhead);
    script_.FillTypeAhead(typeAhead);
  }
  void AfterPoll(std::uint64_t pollNumber) override {
    ForwardingPlatform::AfterPoll(pollNumber);
    script_.AfterPoll(pollNumber);
  }
  std::int32_t TimeOfDayHundredths() override { return script_.TimeOfDayHundredths(); }
  // The window closes when it is destroyed, once the timed run is over: its
  // teardown (SDL_Quit, the display libraries) is not drawing.
  void RestoreStartMode() override {}

 private:
  HeadlessPlatform script_;
};

double FileBytes(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  return static_cast<double>(size);
}

// Times one run of the program on `platform`; false when it did not end at
// its last poll.
bool TimedRun(benchmark::State& state, Platform& platform) {
  auto services = std::make_unique<Services>(platform);
  Program program(*services);
  const auto start = std::chrono::steady_clock::now();
  const RunOutcome outcome = RunProgram(program, platform);
  state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return outcome.reason == EndReason::MaxPolls;
}

void Headless(benchmark::State& state, int effect) {
  const HeadlessOptions options = RunOf(effect);
  for (auto _ : state) {
    HeadlessPlatform platform(options);
    if (!TimedRun(state, platform)) return state.SkipWithError("the run did not reach its last poll");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(*options.maxPolls));
}

// Full screen and unpaced, as `vgademo --speed max` runs.
void Window(benchmark::State& state, int effect) {
  std::string error;
  if (BenchDisplay(error).empty()) return state.SkipWithError(error.c_str());
  const HeadlessOptions options = RunOf(effect);
  WindowOptions unpaced;
  unpaced.speed = std::nullopt;
  int status = 0;
  for (auto _ : state) {
    const auto window = SdlPlatform::Open(unpaced, error, status);
    if (!window) return state.SkipWithError(error.c_str());
    ScriptedWindow platform(*window, options);
    if (!TimedRun(state, platform)) return state.SkipWithError("the run did not reach its last poll");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(*options.maxPolls));
}

// The cycle headless, plain and recorded as `--record` records it: what the
// recording costs, and how large the file grows per second of classic time.
constexpr std::uint64_t kRecordedPolls = 60'000;

// A headless run, plain (no extension) or recorded to a file of that kind.
void HeadlessRecorded(benchmark::State& state, const HeadlessOptions& options, const std::string& extension,
                      const RecordingOptions& recordingOptions) {
  const std::string path = "/tmp/vgademo_bench_" + std::to_string(getpid()) + extension;
  for (auto _ : state) {
    HeadlessPlatform headless(options);
    std::string error;
    auto recording = extension.empty() ? nullptr
                                       : Recording::Create(path, recordingOptions, Recording::kHeadlessRefreshHertz, error);
    if (!extension.empty() && !recording) return state.SkipWithError(error.c_str());
    testing::ClassicClock clock(headless);
    std::optional<RecordingPlatform> recorder;
    if (recording) recorder.emplace(clock, *recording, 0);
    Platform& platform = recorder ? static_cast<Platform&>(*recorder) : clock;
    auto services = std::make_unique<Services>(platform);
    Program program(*services);
    const auto start = std::chrono::steady_clock::now();
    const RunOutcome outcome = RunProgram(program, platform);
    if (recording && !recording->Finish(services->screen(), error)) return state.SkipWithError(error.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (outcome.reason != EndReason::MaxPolls) return state.SkipWithError("the run did not reach its last poll");
    const double classic = clock.micros / 1e6;
    state.counters["classic_s"] = classic;
    state.counters["wall_s_per_classic_s"] = seconds / classic;
    if (recording) state.counters["kb_per_classic_s"] = FileBytes(path) / 1024.0 / classic;
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(*options.maxPolls));
}

// The videos against the GIF of the same runs: the cycle at 1080p and 2160p
// (run on two cores, as bench/RESULTS.md says), and each effect at 1080p for
// its file's size.
constexpr std::uint64_t kVideoCyclePolls = 12'000;
constexpr std::uint64_t kVideoEffectPolls = 2'000;

struct VideoCase {
  const char* name;
  const char* extension;
  int width, height;
};
constexpr VideoCase kVideoCases[] = {
    {"gif", ".gif", 0, 0},
    {"mp4_1080p", ".mp4", 1920, 1080},
    {"webm_1080p", ".webm", 1920, 1080},
    {"mp4_2160p", ".mp4", 3840, 2160},
    {"webm_2160p", ".webm", 3840, 2160},
};

void RegisterVideo(const std::string& name, int effect, std::uint64_t polls, const VideoCase& video) {
  RecordingOptions options;
  if (video.width != 0) {
    options.video.width = video.width;
    options.video.height = video.height;
  }
  const HeadlessOptions run = RunOf(effect, polls);
  const std::string extension = video.extension;
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) { HeadlessRecorded(state, run, extension, options); })
      ->UseManualTime()
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
}

// Each effect at classic pace, frame by frame at 60 Hz of classic time: the
// pixels of the tiles damaged per frame, and the time presenting only them
// takes against presenting the whole picture, in the places the picture
// takes full screen on a 1280x1024 display (twice its size) and a
// 1920x1080 one (2.25 times, the edges blended).
class FrameDamage final : public testing::ClassicFrames {
 public:
  struct Place {
    std::string name;
    ScaledPicture picture;
    std::vector<std::uint32_t> pixels;
    double damagedSeconds = 0, wholeSeconds = 0;
    std::uint64_t wholeFrames = 0;
  };

  explicit FrameDamage(Platform& inner) : ClassicFrames(inner, 1e6 / 60) {
    for (const auto& [width, height] : {std::pair{1280, 1024}, std::pair{1920, 1080}}) {
      const PictureRect place = FitPicture(width, height, PictureScale::Fill);
      places_.push_back({std::to_string(width) + "x" + std::to_string(height), ScaledPicture(place.width, place.height),
                         std::vector<std::uint32_t>(static_cast<std::size_t>(place.width) * place.height)});
    }
  }

  std::uint64_t frames = 0, undamagedFrames = 0;
  double damagedPixels = 0;
  std::vector<Place> places_;

 private:
  using Clock = std::chrono::steady_clock;

  void Frame(const Screen& screen, const Damage& damage) override {
    ++frames;
    if (damage.empty()) ++undamagedFrames;
    damagedPixels += damage.Pixels();
    for (Place& place : places_) {
      const auto pitch = static_cast<std::size_t>(place.picture.width());
      const auto start = Clock::now();
      if (!damage.empty()) place.picture.Draw(screen, damage, place.pixels.data(), pitch);
      place.damagedSeconds += std::chrono::duration<double>(Clock::now() - start).count();
      if (frames % 64 == 0) {  // the whole picture now and then, for the ratio
        const auto whole = Clock::now();
        place.picture.Draw(screen, place.pixels.data(), pitch);
        place.wholeSeconds += std::chrono::duration<double>(Clock::now() - whole).count();
        ++place.wholeFrames;
      }
    }
  }
};

void DamagePerFrame(benchmark::State& state, int effect) {
  const HeadlessOptions options = RunOf(effect);
  for (auto _ : state) {
    HeadlessPlatform headless(options);
    FrameDamage damage(headless);
    if (!TimedRun(state, damage)) return state.SkipWithError("the run did not reach its last poll");
    const auto frames = static_cast<double>(std::max<std::uint64_t>(damage.frames, 1));
    state.counters["damaged_pixels_per_frame"] = damage.damagedPixels / frames;
    state.counters["damaged_share_percent"] = 100 * damage.damagedPixels / frames / (kScreenWidth * kScreenHeight);
    state.counters["undamaged_frames_percent"] = 100 * static_cast<double>(damage.undamagedFrames) / frames;
    for (const auto& place : damage.places_) {
      const double damaged = place.damagedSeconds / frames * 1e6;
      const double whole = place.wholeSeconds / static_cast<double>(std::max<std::uint64_t>(place.wholeFrames, 1)) * 1e6;
      state.counters["present_us_per_frame_" + place.name] = damaged;
      state.counters["whole_present_us_" + place.name] = whole;
      state.counters["ratio_to_whole_" + place.name] = whole > 0 ? damaged / whole : 0;
    }
  }
}

// The vgademo binary through the cycle with a report and a screenshot, as
// a bug report runs it; its peak resident memory.
void BM_HeadlessPeakMemory(benchmark::State& state) {
  std::string keys;
  for (std::uint64_t e = 1; e < 12; ++e) keys += std::to_string(e * kPolls / 12) + ":a,";
  keys.pop_back();
  const std::string screenshot = "/tmp/vgademo_bench_" + std::to_string(getpid()) + ".png";
  for (auto _ : state) {
    const auto peak = testing::PeakMegabytesOfRun({VGADEMO_BINARY, "--headless", "--keys", keys, "--polls-per-hundredth",
                                          std::to_string(kPollsPerHundredth), "--max-polls", std::to_string(kPolls),
                                          "--report", "--screenshot", screenshot});
    if (!peak) return state.SkipWithError("the headless run failed");
    state.counters["peak_rss_mb"] = *peak;
  }
  std::remove(screenshot.c_str());
}

const bool registered = [] {
  for (int effect = 1; effect <= 12; ++effect) {
    benchmark::RegisterBenchmark(("Program/vgademo_headless_" + NameOf(effect)).c_str(),
                                 [effect](benchmark::State& state) { Headless(state, effect); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("Program/vgademo_headless_cycle", [](benchmark::State& state) { Headless(state, 0); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  for (int effect = 1; effect <= 12; ++effect) {
    benchmark::RegisterBenchmark(("Program/vgademo_window_" + NameOf(effect)).c_str(),
                                 [effect](benchmark::State& state) { Window(state, effect); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("Program/vgademo_window_cycle", [](benchmark::State& state) { Window(state, 0); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  for (const bool recorded : {false, true}) {
    benchmark::RegisterBenchmark(recorded ? "Recording/vgademo_headless_cycle_recorded" : "Recording/vgademo_headless_cycle_plain",
                                 [recorded](benchmark::State& state) {
                                   HeadlessRecorded(state, RunOf(0, kRecordedPolls), recorded ? ".gif" : "", {});
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  for (int effect = 1; effect <= 12; ++effect) {
    benchmark::RegisterBenchmark(("Damage/vgademo_" + NameOf(effect)).c_str(),
                                 [effect](benchmark::State& state) { DamagePerFrame(state, effect); })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);
  }
  RegisterVideo("Video/cycle_plain", 0, kVideoCyclePolls, {"plain", "", 0, 0});
  for (const VideoCase& video : kVideoCases) {
    RegisterVideo(std::string("Video/cycle_") + video.name, 0, kVideoCyclePolls, video);
  }
  for (int effect = 1; effect <= 12; ++effect) {
    for (const VideoCase& video : kVideoCases) {
      if (video.height == 2160) continue;
      RegisterVideo("Video/" + NameOf(effect) + "_" + video.name, effect, kVideoEffectPolls, video);
    }
  }
  benchmark::RegisterBenchmark("Memory/vgademo_headless", BM_HeadlessPeakMemory)->Iterations(1)->Repetitions(1);
  return true;
}();

}  // namespace
}  // namespace vgademo::bench
