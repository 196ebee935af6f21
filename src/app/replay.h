#pragma once
// A run as it came in from outside, small enough to keep and send: the keys
// that entered the type-ahead before each poll, every clock reading that
// differed from the one before, where the run ended and how. Played back on
// any build it is the same run, to the last pixel. The text form is in
// docs/replays.md.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/key_script.h"
#include "services/forwarding_platform.h"

namespace vgademo {

// The run's place among the platform calls: polls made, and the calls
// (requests, clock readings, the type-ahead's fill) since the latest one.
// AfterPoll itself is call 0 of its poll.
struct CallPlace {
  std::uint64_t poll = 0;
  std::uint64_t call = 0;
  friend auto operator<=>(const CallPlace&, const CallPlace&) = default;
};

struct ClockChange {
  std::uint64_t poll;      // polls made before the reading
  std::uint32_t reading;   // readings since that poll before this one
  std::int32_t hundredths;  // the time of day read, 0..8639999
  // The reading is no step forward from the one before: the first, or the
  // clock set back (a daylight-saving change, the user's hand).
  bool set;
  friend bool operator==(const ClockChange&, const ClockChange&) = default;
};

struct Replay {
  std::string program;  // the version of the program that saved it
  int startEffect = 1;  // --start's, for a recording's lead-in: the keys that reached it are below
  std::vector<ScriptedKey> keys;  // by poll, in the order they entered
  std::vector<ClockChange> clock;
  CallPlace end;  // the call in which the run ended
  EndReason reason = EndReason::Escape;
  int status = 0;
  friend bool operator==(const Replay&, const Replay&) = default;
};

// The replay's text, ending with its check line.
std::string FormatReplay(const Replay& replay);

// The replay in `text`, saved by this program's `version`; nullopt with a
// message that names the line (or the byte, for what is no text) when it is
// another version's, cut short, corrupt, or holds a clock that goes back
// where it cannot or keys past its end or beyond what the type-ahead holds.
std::optional<Replay> ReadReplay(std::string_view text, std::string_view version, std::string& error);

// Keeps what the run takes in from outside, seeing every call from above:
// the keys, wherever they came from (the platform, --start, --cycle), and
// the clock.
class ReplaySaver final : public ForwardingPlatform {
 public:
  ReplaySaver(Platform& inner, std::string_view version, int startEffect);

  void AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) override;
  void FillTypeAhead(TypeAhead& typeAhead) override;
  void AfterPoll(std::uint64_t pollNumber) override;
  std::int32_t TimeOfDayHundredths() override;

  // The replay of the run so far, ended in the call it is in with this outcome.
  Replay Ended(EndReason reason, int status) const;

 private:
  Replay replay_;
  CallPlace place_;
  std::uint32_t readings_ = 0;  // since the latest poll
  std::optional<std::int32_t> last_;
};

// What a playback the user watches asks of the window or the page it is in.
struct Watching {
  std::optional<double> speed;  // times the recorded pace; nullopt: as fast as it draws
  // Holds the drawing until a time of std::chrono::steady_clock, in nanoseconds.
  std::function<void(std::int64_t)> holdUntil;
  // The user's keys and clock, and their pace, from now on.
  std::function<void()> takeOver;
};

// Plays a replay in place of the keys and the clock of the platform below,
// and ends the run where and as the replay's did. Watched, it keeps the pace
// the clock readings tell, and the user's first key ends the playback:
// Escape ends the program, any other key hands the run over to the user.
class ReplayPlayer final : public ForwardingPlatform {
 public:
  ReplayPlayer(Platform& inner, const Replay& replay) : ForwardingPlatform(inner), replay_(replay) {}

  void Watch(Watching watching);

  void AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) override;
  void FillTypeAhead(TypeAhead& typeAhead) override;
  void AfterPoll(std::uint64_t pollNumber) override;
  std::int32_t TimeOfDayHundredths() override;
  void ShowFault(const Screen& screen, std::string_view message) override;

 private:
  // A call begins: where the replay's run ended by the platform's hand,
  // this one ends too.
  void Enter();
  // Holds poll `poll` until its time in the recorded run comes: between two
  // clock changes the polls came evenly; where no two readings bound the
  // poll, at the classic pace from the last change.
  void KeepPace(std::uint64_t poll);

  const Replay& replay_;
  std::optional<Watching> watching_;
  bool handedOver_ = false;
  // The recorded run's time at the polls of its clock changes, in hundredths
  // from its first reading (a clock set back takes none).
  struct PacePoint {
    std::uint64_t poll;
    double hundredths;
  };
  std::vector<PacePoint> pace_;
  std::size_t nextPace_ = 0;
  std::int64_t start_ = 0;  // steady clock nanoseconds when the playback began
  std::uint64_t classic_ = 0;  // the playback's classic time, in quarter microseconds
  // The classic time and the recorded run's time, in nanoseconds, at the
  // latest clock change passed.
  std::uint64_t anchorClassic_ = 0;
  double anchorNanos_ = 0;
  CallPlace place_;
  std::uint32_t readings_ = 0;
  std::size_t nextKey_ = 0;
  std::size_t nextChange_ = 0;
  std::int32_t now_ = 0;
};

}  // namespace vgademo
