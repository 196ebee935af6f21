// A run saved as a replay and played back in the same process: the text
// reads back as what was saved, the playback ends where and as the run did
// with the same screen and report, and the reader refuses every damaged or
// foreign replay with the line it stops at.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "app/replay.h"
#include "app/replay_keys.h"
#include "app/report.h"
#include "app/run.h"
#include "support/stand_in_platforms.h"
#include "support/test_platform.h"

namespace vgademo::testing {
namespace {

constexpr std::int32_t kDay = 8'640'000;

// What a user's run meets: keys at polls, one the keyboard layer does not
// translate; a clock that moves with the work, passes midnight, moves
// between two readings of one poll, and is set back a little; and,
// unless Escape comes first, an end by the platform's hand inside a request
// or a poll.
class LivePlatform final : public QuietPlatform {
 public:
  std::multimap<std::uint64_t, KeyEntry> keys;
  std::uint64_t endInRequest = 0;  // 0: never
  std::uint64_t endAfterPoll = 0;
  RunEnded ending{EndReason::WindowClosed, 0};

  void AfterRequest(const Screen&, Request, std::uint32_t) override {
    if (++requests_ % 5 == 0) Tick(1);
    if (requests_ == 6'000) Tick(kDay - 10);  // set back a little
    if (requests_ == endInRequest) throw ending;
  }
  void FillTypeAhead(TypeAhead& typeAhead) override {
    const auto [first, last] = keys.equal_range(polls_ + 1);
    for (auto key = first; key != last; ++key) typeAhead.Push(key->second);
  }
  void AfterPoll(std::uint64_t pollNumber) override {
    polls_ = pollNumber;
    if (pollNumber == endAfterPoll) throw ending;
  }
  std::int32_t TimeOfDayHundredths() override {
    if (++readings_ % 3 == 0) Tick(2);
    return clock_;
  }

 private:
  void Tick(std::int32_t hundredths) { clock_ = (clock_ + hundredths) % kDay; }
  std::uint64_t requests_ = 0, polls_ = 0, readings_ = 0;
  std::int32_t clock_ = kDay - 100;  // 23:59:59.00
};

struct Played {
  std::string report;
  Screen screen;
};

Played Play(Platform& platform, const CommandLine& line, const Replay* replay, Replay* saved = nullptr) {
  Run run(platform, line, nullptr, replay);
  const RunOutcome outcome = run.Go();
  if (saved != nullptr) *saved = run.saver->Ended(outcome.reason, outcome.status);
  return {FormatReport(*run.program, outcome), run.services->screen()};
}

TEST(ReplayFile, ARunPlaysBackToTheSameEndScreenAndReport) {
  const struct {
    const char* name;
    std::uint64_t endInRequest, endAfterPoll;
    RunEnded ending;
  } cases[] = {
      {"escape", 0, 0, {EndReason::Escape, 0}},
      {"window closed inside a request", 12'345, 0, {EndReason::WindowClosed, 0}},
      {"signal after a poll", 0, 9'000, {EndReason::Signal, 143}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LivePlatform live;
    live.keys = {{3, {'a', 0}}, {3, {0, 0}}, {3, {0, 72}}, {400, {'7', 0}}, {2'000, {' ', 0}}, {9'500, {27, 0}}};
    live.endInRequest = c.endInRequest;
    live.endAfterPoll = c.endAfterPoll;
    live.ending = c.ending;
    CommandLine line;
    line.startEffect = 3;
    line.saveRunPath = "unused";
    Replay saved;
    const Played original = Play(live, line, nullptr, &saved);

    bool midnight = false, setBack = false, twoInAPoll = false;
    for (std::size_t i = 1; i < saved.clock.size(); ++i) {
      midnight = midnight || (saved.clock[i].hundredths < saved.clock[i - 1].hundredths && !saved.clock[i].set);
      setBack = setBack || saved.clock[i].set;
      twoInAPoll = twoInAPoll || saved.clock[i].reading != 0;
    }
    EXPECT_TRUE(midnight && setBack && twoInAPoll);

    const std::string text = FormatReplay(saved);
    std::string error;
    const auto read = ReadReplay(text, VGADEMO_VERSION, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, saved);
    EXPECT_EQ(read->reason, c.ending.reason);
    EXPECT_EQ(read->startEffect, 3);

    QuietPlatform still;  // its clock stands at midnight and it has no key
    const Played played = Play(still, CommandLine{}, &*read);
    EXPECT_EQ(played.report, original.report);
    EXPECT_TRUE(played.screen.pixels == original.screen.pixels && played.screen.palette == original.screen.palette);
  }
}

// A run with a few keys and a clock across midnight, as text.
std::string SmallReplay() {
  LivePlatform live;
  live.keys = {{2, {'a', 0}}, {5, {0, 59}}, {40, {27, 0}}};
  CommandLine line;
  line.saveRunPath = "unused";
  Replay saved;
  Play(live, line, nullptr, &saved);
  return FormatReplay(saved);
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(ReplayFile, DamagedOrForeignReplaysAreRefusedAtTheirLine) {
  const std::string good = SmallReplay();
  std::string error;
  ASSERT_TRUE(ReadReplay(good, VGADEMO_VERSION, error)) << error;
  const std::size_t endLine = good.find("\nend ") + 1;
  const std::string sixteen = [] {
    std::string keys;
    for (int i = 0; i < 16; ++i) keys += "k 2 98 0\n";
    return keys;
  }();
  const struct {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"another version", Replace(good, "program " VGADEMO_VERSION, "program 0.0.1"), "line 2: saved by vgademo 0.0.1"},
      {"another format", Replace(good, "vgademo replay 1", "vgademo replay 2"), "line 1: a replay of format '2'"},
      {"no replay", "P5\n640 480\n", "line 1: not a vgademo replay"},
      {"a byte of no text", Replace(good, "start", std::string("st\0rt", 5)),
       "byte " + std::to_string(good.find("start") + 3) + ": not a replay's text"},
      {"the clock going back", Replace(good, "\nt ", "\nt 4 -3\nt "), "the clock goes back 3 hundredths where it cannot"},
      {"a 'set' going forward", Replace(good, "\nt ", "\nset 4 12\nt "), "a 'set' line that does not turn the clock back"},
      {"a step of nothing", Replace(good, "\nt ", "\nt 4 0\nt "), "a clock step must be 1 to 8639999"},
      {"a key past the end", good.substr(0, endLine) + "k 99999 97 0\n" + good.substr(endLine),
       "but a key waits for poll 99999"},
      {"a clock past the end", good.substr(0, endLine) + "t 99999 1\n" + good.substr(endLine),
       "but the clock is read after poll"},
      {"keys out of order", Replace(good, "k 5 ", "k 1 98 0\nk 5 "), "a key for poll 1 after one for poll 2"},
      {"more keys than the type-ahead holds", Replace(good, "k 5 ", sixteen + "k 5 "), "full type-ahead (15 keys)"},
      {"a digit changed", Replace(good, "\nk 5 0 59\n", "\nk 5 0 60\n"), "the check does not match"},
      {"more after the check", good + "k 1 2 3\n", "more after the check line"},
      {"an unknown line", Replace(good, "\nk 5 ", "\nkey 5 0 59\nk 5 "), "unknown line 'key 5 0 59'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ReadReplay(c.text, VGADEMO_VERSION, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(error.rfind(c.name == std::string("a byte of no text") ? "byte " : "line ", 0), 0u) << error;
  }
}

// A replay cut anywhere, as a crash while saving or a copy stopped part-way
// leaves it, is refused, never played in part.
TEST(ReplayFile, EveryCutShortReplayIsRefused) {
  const std::string good = SmallReplay();
  for (std::size_t size = 0; size < good.size(); ++size) {
    std::string error;
    EXPECT_FALSE(ReadReplay(good.substr(0, size), VGADEMO_VERSION, error)) << "cut at byte " << size;
    if (size > 0) {
      EXPECT_NE(error.find("cut short"), std::string::npos) << "cut at byte " << size << ": " << error;
    }
  }
}

// A replay prints as a key script only where a headless run can make it:
// named keys, a clock that steps every N polls from poll 0, an end at a poll.
TEST(ReplayFile, AKeyScriptIsPrintedOnlyWhereTheRunAllowsIt) {
  const auto saved = [](Platform& platform) {
    CommandLine line;
    line.saveRunPath = "unused";
    Replay replay;
    Play(platform, line, nullptr, &replay);
    return replay;
  };
  testing::TestPlatform still;
  still.keys = {{4, {'q', 16}}, {9, {0, 59}}, {30, {27, 1}}};
  LivePlatform untranslated, moving, closed;
  untranslated.keys = {{3, {0, 0}}, {9, {27, 0}}};
  moving.keys = {{3, {'a', 0}}, {900, {27, 0}}};
  closed.keys = {{3, {'a', 0}}};
  closed.endInRequest = 5000;
  const struct {
    const char* name;
    Replay replay;
    std::string printed;  // joined by spaces, or why not
  } cases[] = {
      {"a still clock", saved(still),
       "--headless --time 12:00:00.00 --polls-per-hundredth 0 --keys 4:q,9:f1,30:esc"},
      {"an untranslated key", saved(untranslated), "the key before poll 3 (character 0, scan code 0) has no name"},
      {"a clock off the poll count", saved(moving), "do not come at a steady number of polls"},
      {"an end inside the drawing", saved(closed), "it ended inside the drawing after poll"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    const auto args = HeadlessArgumentsOf(c.replay, why);
    std::string joined;
    for (const std::string& arg : args.value_or(std::vector<std::string>{})) joined += (joined.empty() ? "" : " ") + arg;
    EXPECT_NE((args ? joined : why).find(c.printed), std::string::npos) << (args ? joined : why);
  }
}

}  // namespace
}  // namespace vgademo::testing
