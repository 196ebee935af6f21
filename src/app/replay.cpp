/*
 * Saves a run as checked text and plays it back, with one platform wrapper noting what the run
 * meets and another feeding it in again. Both wrappers name a moment by the latest poll and the
 * number of calls since it, so they must count the same calls in the same way, or playback misses
 * the saved end. The text stores keys, changes of the clock and the end; formatter and reader
 * mirror each other line by line. A watched playback is also held to the saved clock's pace and
 * passes to the user at the first real key.
 */
#include "app/replay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <limits>

#include "app/decimal_text.h"
#include "app/report.h"
#include "services/classic_time.h"

namespace vgademo {
namespace {

constexpr std::string_view kFormatLine = "vgademo replay 1";
// 8,640,000: times of day run from 0 to 8,639,999 and wrap there.
constexpr std::int32_t kHundredthsPerDay = 24 * 60 * 60 * 100;

// CRC-32 (the polynomial of zip and PNG). Written out here because the one
// zlib has is not on every build (the web page has no zlib).
std::uint32_t Crc32(std::string_view bytes) {
  // The register starts as all ones and is inverted at the end, as this CRC requires; leaving out
  // either changes every check.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is applied only when the bit shifted out is 1.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Zero-padded and lower case, because the reader compares the check as text: 0x1a becomes
// 0000001a. Eight digits and the terminator fill the buffer exactly.
std::string Hex8(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// The space-separated fields of a line.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  // The last field has no space after it, hence both clamps to the line's size. Two spaces in a
  // row yield an empty field, which upsets the callers' field counts; one space at the end of a
  // line adds nothing.
  for (std::size_t end; !line.empty(); line.remove_prefix(std::min(end + 1, line.size()))) {
    end = std::min(line.find(' '), line.size());
    fields.push_back(line.substr(0, end));
  }
  return fields;
}

// What the saver writes for a reading that went back this far: a clock set
// back; any further back is the clock passing midnight.
bool SetBack(std::int32_t from, std::int32_t to) { return to < from && from - to < kHundredthsPerDay / 2; }

// The keys wait in the type-ahead as the run's polls take them: every key a
// replay says entered must have found room.
class TypeAheadModel {
 public:
  // A key enters just before `poll`; false when it finds the buffer full.
  bool Enter(std::uint64_t poll, KeyEntry key) {
    // Polls before this one have already taken their keys: with none made and a key for poll 3,
    // two are taken first. The loop stops once the buffer is empty, so a huge poll number costs no
    // time.
    for (; polls_ + 1 < poll && !waiting_.empty(); ++polls_) TakeOne();
    // Skips the polls that found nothing waiting. The poll must be 1 or more, or the subtraction
    // would wrap; the reader checks that before it calls.
    polls_ = std::max(polls_, poll - 1);
    if (waiting_.size() == TypeAhead::kCapacity) return false;
    waiting_.push_back(key);
    return true;
  }

 private:
  // A poll drops the keys the keyboard layer does not translate, up to the first it does.
  void TakeOne() {
    while (!waiting_.empty()) {
      const KeyEntry key = waiting_.front();
      waiting_.pop_front();
      if (key.character != 0 || key.scan != 0) return;
    }
  }
  std::deque<KeyEntry> waiting_;
  std::uint64_t polls_ = 0;  // made before the latest key
};

// Parses one text, once: the position, line count and replay being built are members that only
// move forward. Each step returns false through Fail, which keeps the message, and the first
// failure ends the reading. The text and version are views, so their owners must outlive the
// reader.
class Reader {
 public:
  Reader(std::string_view text, std::string_view version) : text_(text), version_(version) {}

  std::optional<Replay> Read(std::string& error) {
    if (!ReadAll()) {
      error = error_;
      return std::nullopt;
    }
    return replay_;
  }

 private:
  // Returns false in every case, so a caller can report and leave in one statement. The line named
  // is the latest one Next counted.
  bool Fail(const std::string& message) {
    error_ = "line " + std::to_string(line_) + ": " + message;
    return false;
  }

  // The next whole line, without its '\n'; false at the end of the text or
  // of its last whole line.
  bool Next(std::string_view& line) {
    // At the exact end of the text the line count stays put, while a partial line is counted
    // before it is refused. The two cut-short messages rely on this to name the right line.
    if (offset_ == text_.size()) return false;
    const std::size_t end = text_.find('\n', offset_);
    ++line_;
    if (end == std::string_view::npos) {
      cutMidLine_ = true;
      return false;
    }
    line = text_.substr(offset_, end - offset_);
    offset_ = end + 1;
    return true;
  }

  // The text ended before what a whole replay ends with.
  bool CutShort() {
    return Fail(cutMidLine_ ? "the replay stops in the middle of this line: it was cut short"
                            : "the replay stops after this line, before its end and check lines: it was cut short");
  }

  bool ReadAll() {
    // Everything but printable ASCII and the newline is refused before any parsing, carriage
    // returns included, so whatever later messages quote from the text can be printed.
    for (std::size_t i = 0; i < text_.size(); ++i) {
      const auto c = static_cast<unsigned char>(text_[i]);
      if ((c < ' ' && c != '\n') || c > '~') {
        // Keeps the last two of the eight digits: a carriage return shows as 0x0d.
        error_ = "byte " + std::to_string(i + 1) + ": not a replay's text (0x" + Hex8(c).substr(6) + ")";
        return false;
      }
    }
    std::string_view line;
    if (!Next(line) || line != kFormatLine) {
      // A text that ends within the first line counts as cut short only if it agrees with the
      // format line as far as it goes.
      if (cutMidLine_ && text_.rfind(kFormatLine.substr(0, text_.size()), 0) == 0) return CutShort();
      line_ = 1;
      if (line.rfind("vgademo replay ", 0) == 0) {
        return Fail("a replay of format '" + std::string(line.substr(15)) + "'; this program reads format 1");
      }
      return Fail("not a vgademo replay (it starts with '" + std::string(kFormatLine) + "')");
    }
    if (!Next(line)) return CutShort();
    auto fields = Fields(line);
    if (fields.size() != 2 || fields[0] != "program") return Fail("expected 'program VERSION'");
    if (fields[1] != version_) {
      return Fail("saved by vgademo " + std::string(fields[1]) + ", and this is vgademo " + std::string(version_) +
                  ": another version may draw another run from it");
    }
    replay_.program = std::string(fields[1]);
    if (!Next(line)) return CutShort();
    fields = Fields(line);
    if (fields.size() != 2 || fields[0] != "start" || !ReadWhole(fields[1], replay_.startEffect) ||
        replay_.startEffect < 1 || replay_.startEffect > 12) {
      return Fail("expected 'start N', N an effect from 1 to 12");
    }
    for (;;) {
      if (!Next(line)) return CutShort();
      fields = Fields(line);
      // An empty line has no fields; its empty kind matches nothing below and is reported as
      // unknown.
      const std::string_view kind = fields.empty() ? "" : fields[0];
      if (kind == "k") {
        if (!Key(fields)) return false;
      } else if (kind == "t" || kind == "set") {
        if (!Reading(fields)) return false;
      } else if (kind == "end") {
        if (!End(fields)) return false;
        break;
      } else {
        return Fail("unknown line '" + std::string(line.substr(0, 40)) + "'");
      }
    }
    // Just past the newline of the end line: the check covers that newline too, as it does in
    // FormatReplay.
    const std::size_t checked = offset_;
    if (!Next(line)) return CutShort();
    fields = Fields(line);
    // The form of the check is tested before its value, so a malformed line is told apart from a
    // mismatch.
    if (fields.size() != 2 || fields[0] != "check" || fields[1].size() != 8 ||
        fields[1].find_first_not_of("0123456789abcdef") != std::string_view::npos) {
      return Fail("expected 'check' and the replay's CRC-32 in 8 hexadecimal digits");
    }
    if (offset_ != text_.size()) {
      // Counts the first surplus line, so that the message points at it and not at the check.
      ++line_;
      return Fail("more after the check line, which ends a replay");
    }
    if (fields[1] != Hex8(Crc32(text_.substr(0, checked)))) {
      return Fail("the check does not match the lines above it: the replay is corrupt");
    }
    return true;
  }

  // k POLL CHARACTER SCAN: a key entered the type-ahead just before poll POLL.
  bool Key(const std::vector<std::string_view>& fields) {
    ScriptedKey key{};
    if (fields.size() != 4 || !ReadWhole(fields[1], key.poll) || key.poll < 1 ||
        !ReadWhole(fields[2], key.key.character) || !ReadWhole(fields[3], key.key.scan)) {
      return Fail("expected 'k POLL CHARACTER SCAN', POLL 1 or more, the codes 0 to 255");
    }
    // Equal polls are allowed, since several keys may enter before one poll. The player walks the
    // keys with a single forward index and would hold back any that came out of order.
    if (!replay_.keys.empty() && key.poll < replay_.keys.back().poll) {
      return Fail("a key for poll " + std::to_string(key.poll) + " after one for poll " +
                  std::to_string(replay_.keys.back().poll));
    }
    if (!typeAhead_.Enter(key.poll, key.key)) {
      return Fail("a key for poll " + std::to_string(key.poll) + " that the full type-ahead (" +
                  std::to_string(TypeAhead::kCapacity) + " keys) could not have taken");
    }
    replay_.keys.push_back(key);
    return true;
  }

  // t POLLS STEP [READING]: the clock read STEP hundredths later, across
  // midnight if it comes; set POLLS VALUE [READING]: the clock read VALUE,
  // the first reading or the clock set back. POLLS since the line before;
  // READING the readings made since that poll before this one.
  bool Reading(const std::vector<std::string_view>& fields) {
    const bool set = fields[0] == "set";
    std::uint64_t polls = 0;
    std::int32_t value = 0;
    // The reading stays 0 when the optional last field is absent, which is how the formatter
    // writes a change at the first reading after a poll.
    ClockChange change{0, 0, 0, set};
    if (fields.size() < 3 || fields.size() > 4 || !ReadWhole(fields[1], polls) ||
        (fields.size() == 4 && !ReadWhole(fields[3], change.reading))) {
      return Fail(set ? "expected 'set POLLS HUNDREDTHS [READING]'" : "expected 't POLLS STEP [READING]'");
    }
    // Tested before the number is parsed, so that a negative step gets a message of its own.
    if (!set && fields[2].rfind('-', 0) == 0) {
      return Fail("the clock goes back " + std::string(fields[2].substr(1)) +
                  " hundredths where it cannot: it goes on across midnight, and only a 'set' line turns it back");
    }
    // A step of 0 is refused, as only changes of the clock are stored.
    if (!ReadWhole(fields[2], value) || value >= kHundredthsPerDay || (!set && value == 0)) {
      return Fail(set ? "a time of day must be 0 to 8639999 hundredths" : "a clock step must be 1 to 8639999 hundredths");
    }
    const std::uint64_t from = replay_.clock.empty() ? 0 : replay_.clock.back().poll;
    // Compares by subtraction, because the sum itself could wrap around.
    if (polls > std::numeric_limits<std::uint64_t>::max() - from) return Fail("the poll count overflows");
    change.poll = from + polls;
    if (replay_.clock.empty()) {
      if (!set) return Fail("a clock step before the first reading, which a 'set' line gives");
      change.hundredths = value;
    } else {
      const ClockChange& last = replay_.clock.back();
      // Two changes after the same poll are told apart only by their reading, which must therefore
      // grow.
      if (polls == 0 && change.reading <= last.reading) return Fail("a reading out of order");
      // A step wraps at midnight: 8,639,990 plus 20 gives 10. The sum stays below two days, well
      // within 32 bits.
      change.hundredths = set ? value : static_cast<std::int32_t>((last.hundredths + value) % kHundredthsPerDay);
      // Each change has one spelling. From 8,639,900 to 100 is a fall of more than half a day,
      // hence midnight passing, and belongs in a 't' line with step 200.
      if (set && !SetBack(last.hundredths, value)) {
        return Fail("a 'set' line that does not turn the clock back; a reading later by " +
                    std::to_string((value - last.hundredths + kHundredthsPerDay) % kHundredthsPerDay) +
                    " hundredths is a 't' line");
      }
    }
    replay_.clock.push_back(change);
    return true;
  }

  // end POLL CALL REASON STATUS: the run ended in call CALL since poll POLL.
  bool End(const std::vector<std::string_view>& fields) {
    std::optional<EndReason> reason;
    if (fields.size() != 5 || !ReadWhole(fields[1], replay_.end.poll) || !ReadWhole(fields[2], replay_.end.call) ||
        !(reason = EndNamed(fields[3])) || !ReadWhole(fields[4], replay_.status) || replay_.status > 255) {
      return Fail("expected 'end POLL CALL REASON STATUS', REASON as the report names it, STATUS 0 to 255");
    }
    replay_.reason = *reason;
    // Looking at the last key is enough, because the keys are in order of poll; the same goes for
    // the clock below.
    if (!replay_.keys.empty() && replay_.keys.back().poll > replay_.end.poll) {
      return Fail("the run ends at poll " + std::to_string(replay_.end.poll) + ", but a key waits for poll " +
                  std::to_string(replay_.keys.back().poll));
    }
    if (!replay_.clock.empty() && replay_.clock.back().poll > replay_.end.poll) {
      return Fail("the run ends at poll " + std::to_string(replay_.end.poll) + ", but the clock is read after poll " +
                  std::to_string(replay_.clock.back().poll));
    }
    return true;
  }

  std::string_view text_;
  std::string_view version_;
  std::size_t offset_ = 0;
  std::size_t line_ = 0;
  bool cutMidLine_ = false;
  std::string error_;
  Replay replay_;
  TypeAheadModel typeAhead_;
};

}  // namespace

// The program's version must hold no space or newline, or the reader would split it into other
// fields. The first clock change must be a 'set', as the reader demands.
std::string FormatReplay(const Replay& replay) {
  std::string text = std::string(kFormatLine) + "\nprogram " + replay.program + "\nstart " +
                     std::to_string(replay.startEffect) + "\n";
  // Keys and readings in the order the run met them; a poll's keys enter
  // before its readings, which follow the poll before it.
  std::size_t key = 0;
  // The change written last: polls and steps are stored as differences from it.
  std::uint64_t clockPoll = 0;
  std::int32_t clock = 0;
  for (const ClockChange& change : replay.clock) {
    // A key for poll 5 precedes a reading made after poll 5, while a key for poll 6 waits for a
    // later change or the loop at the end.
    for (; key < replay.keys.size() && replay.keys[key].poll <= change.poll; ++key) {
      const ScriptedKey& k = replay.keys[key];
      text += "k " + std::to_string(k.poll) + " " + std::to_string(k.key.character) + " " + std::to_string(k.key.scan) + "\n";
    }
    text += change.set ? "set " : "t ";
    text += std::to_string(change.poll - clockPoll) + " ";
    // Adding a day keeps the remainder positive across midnight: from 8,639,990 to 10 is a step of
    // 20.
    text += std::to_string(change.set ? change.hundredths : (change.hundredths - clock + kHundredthsPerDay) % kHundredthsPerDay);
    if (change.reading != 0) text += " " + std::to_string(change.reading);
    text += "\n";
    clockPoll = change.poll;
    clock = change.hundredths;
  }
  for (; key < replay.keys.size(); ++key) {
    const ScriptedKey& k = replay.keys[key];
    text += "k " + std::to_string(k.poll) + " " + std::to_string(k.key.character) + " " + std::to_string(k.key.scan) + "\n";
  }
  text += "end " + std::to_string(replay.end.poll) + " " + std::to_string(replay.end.call) + " " +
          std::string(EndName(replay.reason)) + " " + std::to_string(replay.status) + "\n";
  // The check is computed over all the lines so far and does not include its own.
  return text + "check " + Hex8(Crc32(text)) + "\n";
}

// `error` is written only on failure.
std::optional<Replay> ReadReplay(std::string_view text, std::string_view version, std::string& error) {
  return Reader(text, version).Read(error);
}

ReplaySaver::ReplaySaver(Platform& inner, std::string_view version, int startEffect) : ForwardingPlatform(inner) {
  replay_.program = std::string(version);
  replay_.startEffect = startEffect;
}

void ReplaySaver::AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) {
  // Counted before the call is passed on, so that if the inner platform ends the run by throwing,
  // the place already names this call.
  ++place_.call;
  inner_.AfterRequest(screen, request, pixels);
}

void ReplaySaver::FillTypeAhead(TypeAhead& typeAhead) {
  ++place_.call;
  const std::size_t before = typeAhead.size();
  inner_.FillTypeAhead(typeAhead);
  if (typeAhead.size() == before) return;
  // The keys that entered are behind those that waited.
  TypeAhead entered = typeAhead;
  // Drops the keys that were waiting, from the copy alone; the run's own buffer keeps them.
  for (std::size_t i = 0; i < before; ++i) entered.Pop();
  while (const auto key = entered.Pop()) replay_.keys.push_back({place_.poll + 1, *key});
}

void ReplaySaver::AfterPoll(std::uint64_t pollNumber) {
  // The place moves on before the inner platform hears of the poll, so a run that ends inside that
  // call is saved as ending at call 0 of this poll.
  place_ = {pollNumber, 0};
  readings_ = 0;
  inner_.AfterPoll(pollNumber);
}

std::int32_t ReplaySaver::TimeOfDayHundredths() {
  ++place_.call;
  const std::int32_t now = inner_.TimeOfDayHundredths();
  // Only a changed value is stored, with the number of readings made since the poll before it. If
  // the clock stood at 100 and three readings give 100, 100, 101, one change is kept, with reading
  // 2.
  if (!last_ || now != *last_) {
    replay_.clock.push_back({place_.poll, readings_, now, !last_ || SetBack(*last_, now)});
    last_ = now;
  }
  ++readings_;
  return now;
}

// The end is the latest call counted, so this must be asked before the platform is used again. The
// saver's own replay stays as it was.
Replay ReplaySaver::Ended(EndReason reason, int status) const {
  Replay replay = replay_;
  replay.end = place_;
  replay.reason = reason;
  replay.status = status;
  return replay;
}

// Turns the clock changes into points of poll against elapsed hundredths, and starts the
// playback's time now. Setting the clock back adds no time, so the elapsed total never falls.
void ReplayPlayer::Watch(Watching watching) {
  watching_ = std::move(watching);
  double elapsed = 0;
  for (std::size_t i = 0; i < replay_.clock.size(); ++i) {
    const ClockChange& change = replay_.clock[i];
    if (i > 0 && !change.set) elapsed += (change.hundredths - replay_.clock[i - 1].hundredths + kHundredthsPerDay) % kHundredthsPerDay;
    // Changes after the same poll merge into one point with the latest total. Points then differ
    // in poll, which keeps KeepPace from dividing by zero.
    if (!pace_.empty() && pace_.back().poll == change.poll) {
      pace_.back().hundredths = elapsed;
    } else {
      pace_.push_back({change.poll, elapsed});
    }
  }
  start_ = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void ReplayPlayer::KeepPace(std::uint64_t poll) {
  if (!watching_->speed) return;
  // Each point passed resets the anchor, so time estimated from classic costs restarts from the
  // saved clock and its error does not build up.
  for (; nextPace_ < pace_.size() && pace_[nextPace_].poll <= poll; ++nextPace_) {
    anchorClassic_ = classic_;
    anchorNanos_ = pace_[nextPace_].hundredths * 1e7;
  }
  // Used where no later point exists to aim at: the classic time since the anchor, each quarter
  // microsecond being 250 nanoseconds.
  double due = anchorNanos_ + static_cast<double>(classic_ - anchorClassic_) * 250;
  // Between two points the time is shared evenly over the polls. With 0 hundredths at poll 100 and
  // 50 at poll 200, poll 150 is due at 25 hundredths, or 250 ms; at speed 2 that is 125 ms after
  // the start.
  if (nextPace_ > 0 && nextPace_ < pace_.size()) {
    const PacePoint& from = pace_[nextPace_ - 1];
    const PacePoint& to = pace_[nextPace_];
    due = (from.hundredths + (to.hundredths - from.hundredths) * static_cast<double>(poll - from.poll) /
                                 static_cast<double>(to.poll - from.poll)) * 1e7;
  }
  const auto deadline = start_ + static_cast<std::int64_t>(due / *watching_->speed);
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // A millisecond ahead at least: holding is no cheaper than a poll.
  if (deadline - now >= 1'000'000) watching_->holdUntil(deadline);
}

// Called once the place has moved to the present call and before that call has any effect. Before
// the saved end it does nothing, at the end it throws the saved reason and status, and beyond it
// the run has diverged and ends as a fault.
void ReplayPlayer::Enter() {
  if (place_ < replay_.end) return;
  if (place_ == replay_.end) {
    // Escape and a fault end the run by themselves, as they did.
    if (replay_.reason != EndReason::Escape && replay_.reason != EndReason::Fault) {
      throw RunEnded{replay_.reason, replay_.status};
    }
    return;
  }
  std::fprintf(stderr, "vgademo: the run goes on past the replay's end (poll %llu): it is not the run saved\n",
               static_cast<unsigned long long>(replay_.end.poll));
  throw RunEnded{EndReason::Fault, 1};
}

void ReplayPlayer::AfterRequest(const Screen& screen, Request request, std::uint32_t pixels) {
  if (!handedOver_) {
    ++place_.call;
    Enter();
    classic_ += ClassicQuarters(request, pixels);
  }
  inner_.AfterRequest(screen, request, pixels);
}

void ReplayPlayer::FillTypeAhead(TypeAhead& typeAhead) {
  if (handedOver_) return inner_.FillTypeAhead(typeAhead);
  ++place_.call;
  Enter();
  // Real keys go to a buffer of their own, so they cannot mix with the saved ones; unless the
  // playback is watched they are dropped.
  TypeAhead typed;
  inner_.FillTypeAhead(typed);
  // The saver files a key under the poll after the one it had reached, so the same plus one brings
  // it in at the same moment.
  for (; nextKey_ < replay_.keys.size() && replay_.keys[nextKey_].poll <= place_.poll + 1; ++nextKey_) {
    typeAhead.Push(replay_.keys[nextKey_].key);
  }
  if (!watching_ || typed.size() == 0) return;
  // The key that ends the playback is the user's last word on it, not a
  // move on; Escape still ends the program.
  handedOver_ = true;
  // From here each call goes straight to the inner platform, uncounted, and the saved end no
  // longer applies.
  watching_->takeOver();
  while (const auto key = typed.Pop()) {
    if (key->character == kEscapeCode) typeAhead.Push(*key);
  }
}

void ReplayPlayer::AfterPoll(std::uint64_t pollNumber) {
  if (!handedOver_) {
    // Set before Enter, which must see a run that ends at the poll itself as call 0.
    place_ = {pollNumber, 0};
    readings_ = 0;
    Enter();
  }
  inner_.AfterPoll(pollNumber);
  if (watching_ && !handedOver_) {
    classic_ += kClassicPollQuarters;
    KeepPace(pollNumber);
  }
}

std::int32_t ReplayPlayer::TimeOfDayHundredths() {
  if (handedOver_) return inner_.TimeOfDayHundredths();
  ++place_.call;
  Enter();
  // Applies each change that has come due, the last one winning. A change at poll 7 with reading 2
  // leaves the first two readings after that poll at the old value and shows in the third.
  for (; nextChange_ < replay_.clock.size(); ++nextChange_) {
    const ClockChange& change = replay_.clock[nextChange_];
    if (change.poll > place_.poll || (change.poll == place_.poll && change.reading > readings_)) break;
    now_ = change.hundredths;
  }
  ++readings_;
  return now_;
}

void ReplayPlayer::ShowFault(const Screen& screen, std::string_view message) {
  // Comes first, so the fault is shown even when the saved status then ends the run.
  inner_.ShowFault(screen, message);
  // The saved run's fault screen was ended with a status of its own (a signal's).
  if (!handedOver_ && replay_.reason == EndReason::Fault && replay_.status != 1) {
    throw RunEnded{EndReason::Fault, replay_.status};
  }
}

}  // namespace vgademo
