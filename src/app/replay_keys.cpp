/*
 * Turns a recorded run into headless arguments by playing it once and measuring its clock. Keys,
 * clock changes and the end are checked first, since each can rule out a command line without a
 * run. Then the program runs on a ClockFit, over a ReplayPlayer, over a headless platform, and the
 * fit's bounds are read once RunProgram has returned. A refusal leaves its reason in `why` and
 * returns nullopt.
 */
#include "app/replay_keys.h"

#include <cstdio>
#include <limits>
#include <memory>

#include "platform/headless/headless_platform.h"
#include "sequencer/sequencer.h"
#include "services/services.h"

namespace vgademo {
namespace {

constexpr std::int32_t kHundredthsPerDay = 24 * 60 * 60 * 100;

// Watches every clock reading of the playback and narrows the polls per
// hundredth N a headless clock would need to give it: a reading d
// hundredths after the first, at q polls, needs floor(q / N) = d.
class ClockFit final : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;

  void AfterPoll(std::uint64_t pollNumber) override {
    polls_ = pollNumber;
    ForwardingPlatform::AfterPoll(pollNumber);
  }
  std::int32_t TimeOfDayHundredths() override {
    const std::int32_t now = ForwardingPlatform::TimeOfDayHundredths();
    if (!first_) {
      first_ = now;
      firstPolls_ = polls_;
    } else {
      // Adding a day before the remainder carries a step over midnight: from 8639999 to 0 counts
      // as 1 hundredth, not as a day backwards.
      elapsed_ += static_cast<std::uint64_t>((now - last_ + kHundredthsPerDay) % kHundredthsPerDay);
    }
    last_ = now;
    if (elapsed_ == 0) {
      lowest_ = std::max(lowest_, polls_ + 1);  // N > q: the clock stood still so far
    } else {
      // At 150 polls and 2 hundredths, N lies from 150 / 3 + 1 = 51 to 150 / 2 = 75. Each reading
      // can only tighten the bounds.
      lowest_ = std::max(lowest_, polls_ / (elapsed_ + 1) + 1);
      highest_ = std::min(highest_, polls_ / elapsed_);
    }
    return now;
  }

  std::optional<std::int32_t> first_;
  std::uint64_t firstPolls_ = 0;
  std::uint64_t elapsed_ = 0;
  std::uint64_t lowest_ = 1, highest_ = std::numeric_limits<std::uint64_t>::max();

 private:
  std::uint64_t polls_ = 0;
  std::int32_t last_ = 0;
};

// 4530005 becomes 12:35:00.05.
std::string TimeOfDay(std::int32_t hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", hundredths / 360000, hundredths / 6000 % 60,
                hundredths / 100 % 60, hundredths % 100);
  return text;
}

}  // namespace

std::optional<std::vector<std::string>> HeadlessArgumentsOf(const Replay& replay, std::string& why) {
  const auto fail = [&](const std::string& reason) {
    why = reason;
    return std::nullopt;
  };
  std::string keys;
  for (const ScriptedKey& key : replay.keys) {
    const auto name = NameOfKey(key.key);
    if (!name) {
      return fail("the key before poll " + std::to_string(key.poll) + " (character " +
                  std::to_string(key.key.character) + ", scan code " + std::to_string(key.key.scan) +
                  ") has no name in a key script");
    }
    keys += (keys.empty() ? "" : ",") + std::to_string(key.poll) + ":" + std::string(*name);
  }
  for (const ClockChange& change : replay.clock) {
    // The first change is marked set as well, so it is told apart by its address, which needs the
    // loop variable to be a reference.
    if (change.set && &change != &replay.clock.front()) return fail("its clock was set back, as no headless clock is");
  }
  std::optional<std::uint64_t> maxPolls;
  if (replay.reason == EndReason::Fault) {
    maxPolls = replay.end.poll + 1;  // never reached: the fault ends the run first
  } else if (replay.reason != EndReason::Escape) {
    // A poll limit can only end a run at call 0, the AfterPoll itself.
    if (replay.end.call != 0) {
      return fail("it ended inside the drawing after poll " + std::to_string(replay.end.poll) +
                  ", where no --max-polls can stop");
    }
    maxPolls = replay.end.poll;
  }

  // The readings at the polls they came at, played through.
  HeadlessPlatform headless(HeadlessOptions{{}, std::nullopt, 0, 0});
  ReplayPlayer player(headless, replay);
  ClockFit fit(player);
  const auto services = std::make_unique<Services>(fit);
  const auto program = std::make_unique<Program>(*services);
  RunProgram(*program, fit);
  if (fit.first_ && fit.firstPolls_ != 0) return fail("its clock was first read after poll 0, as no headless clock is");
  std::uint64_t perHundredth = 0;
  if (fit.elapsed_ != 0) {
    // A reading of 1 at 10 polls (N from 6 to 10) and one of 2 at 30 (N from 11 to 15) share no N.
    // Where the bounds do meet, every N between them gives the same readings, so the lowest
    // serves.
    if (fit.lowest_ > fit.highest_) return fail("its clock readings do not come at a steady number of polls");
    perHundredth = fit.lowest_;
  }

  // A run that never read the clock is given noon.
  std::vector<std::string> args = {"--headless", "--time", TimeOfDay(fit.first_.value_or(12 * 360000)),
                                   "--polls-per-hundredth", std::to_string(perHundredth)};
  if (!keys.empty()) args.insert(args.end(), {"--keys", keys});
  if (maxPolls) args.insert(args.end(), {"--max-polls", std::to_string(*maxPolls)});
  return args;
}

}  // namespace vgademo
