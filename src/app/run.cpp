/*
 * Builds a run as a chain of platforms, each wrapping the one before and held by `layers`, then
 * puts the services and the program on the outermost.
 */
#include "app/run.h"

#include "app/cycling_platform.h"
#include "app/starting_platform.h"

namespace vgademo {

int StartEffectOf(const CommandLine& line, Platform& platform) {
  if (!line.startRandom) return line.startEffect;
  // The remainder is 0 to kEffectCount - 1, so a reading of 0 gives effect 1.
  return static_cast<int>(platform.TimeOfDayHundredths() % kEffectCount) + 1;
}

Run::Run(Platform& platform, const CommandLine& line, std::unique_ptr<Recording> recording_, const Replay* replay)
    : recording(std::move(recording_)), top(&platform) {
  const auto layer = [this](std::unique_ptr<Platform> next) {
    layers.push_back(std::move(next));
    top = layers.back().get();
  };
  // Chosen once: the lead-in, the saved replay and the recording all take the same.
  const int startEffect = replay ? replay->startEffect : StartEffectOf(line, platform);
  if (replay) {
    auto next = std::make_unique<ReplayPlayer>(*top, *replay);
    // Taken before the move below, which leaves `next` null; `layers` keeps the ownership.
    player = next.get();
    layer(std::move(next));
  } else {
    if (startEffect > 1) layer(std::make_unique<StartingPlatform>(*top, startEffect));
    if (line.cycleSeconds) layer(std::make_unique<CyclingPlatform>(*top, *line.cycleSeconds));
  }
  if (line.saveRunPath) {
    auto next = std::make_unique<ReplaySaver>(*top, VGADEMO_VERSION, startEffect);
    saver = next.get();
    layer(std::move(next));
  }
  if (recording) {
    // Starting at effect 5 leaves 4 polls uncharged, at effect 1 none.
    const auto leadInPolls = static_cast<std::uint64_t>(startEffect - 1);
    layer(std::make_unique<RecordingPlatform>(*top, *recording, leadInPolls));
  }
  // Must follow the last layer, since it binds to the `top` of this moment.
  services = std::make_unique<Services>(*top);
  program = std::make_unique<Program>(*services);
}

}  // namespace vgademo
