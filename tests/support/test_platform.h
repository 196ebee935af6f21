#pragma once
// A platform for tests: scripted keys, a settable clock, and a record of every
// request the services made, so a test can count lines, polls and clears or
// look at the screen after any request.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sequencer/sequencer.h"
#include "services/platform.h"

namespace vgademo::testing {

struct RecordedRequest {
  Request request;
  std::uint32_t pixels;
  std::uint64_t pollsBefore;  // polls made before this request
};

class TestPlatform : public Platform {
 public:
  // Keys entered just before the given poll number (from 1).
  std::multimap<std::uint64_t, KeyEntry> keys;
  // The run ends right after this poll.
  std::optional<std::uint64_t> maxPolls;
  // The clock in hundredths since midnight; a test may change it at any time.
  std::int32_t hundredths = 12 * 60 * 60 * 100;
  // Called after every request with the screen as it stands.
  std::function<void(const Screen&, Request, std::uint32_t)> onRequest;

  std::vector<RecordedRequest> requests;
  std::uint64_t pollsMade = 0;
  std::vector<std::string> faultsShown;
  int restores = 0;

  void AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) override;
  void FillTypeAhead(TypeAhead& typeAhead) override;
  void AfterPoll(std::uint64_t pollNumber) override;
  std::int32_t TimeOfDayHundredths() override { return hundredths; }
  // How the run ends while the fault screen waits, if it does: the window
  // closed, say, or a signal.
  std::optional<RunEnded> endDuringFault;
  void ShowFault(const Screen&, std::string_view message) override {
    faultsShown.emplace_back(message);
    if (endDuringFault) throw *endDuringFault;
  }
  void RestoreStartMode() override { ++restores; }

  // How many requests of one kind were made.
  std::size_t Count(Request request) const;
};

// A program on a test platform, ready to run an effect or the whole cycle.
struct TestRun {
  TestPlatform platform;
  Services services{platform};
  Program program{services};

  // Runs one effect until the run ends (maxPolls or Escape) or the effect
  // returns with a key; true when it returned with a key.
  bool RunEffect(Effect effect);
  // The same for any step of the program.
  bool Run(const std::function<void(Program&)>& step);
};

// A clock reading and the generator's low byte. Effects reseed from the clock
// as they start, and the reseed keeps the low byte, so the two fix every
// number an effect draws.
struct ClockSeed {
  std::int32_t hundredths;
  std::uint32_t lowByte;
};

// Sets the clock and the generator from a seed.
void Prepare(TestRun& run, ClockSeed seed);
// The first seed for which `wanted` holds, trying every low byte at each
// clock reading from noon on, a hundredth apart, for `readings` readings.
std::optional<ClockSeed> FindSeed(std::int32_t readings, const std::function<bool(ClockSeed)>& wanted);
// The generator state after `cycles` rounds of a reseed from the clock
// followed by `drawsPerCycle` draws, starting from the seed.
std::uint32_t StateAfterCycles(ClockSeed seed, int drawsPerCycle, int cycles);

// The fault a call raises; a test failure when it raises none.
Fault FaultOf(const std::function<void()>& call);

// A key as the type-ahead holds it: a character code, or an extended key's
// scan code.
inline KeyEntry Char(unsigned char c) { return KeyEntry{c, 0}; }
inline KeyEntry Extended(std::uint8_t scan) { return KeyEntry{0, scan}; }

}  // namespace vgademo::testing
