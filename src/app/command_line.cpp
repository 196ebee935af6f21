/*
 * Turns an argument list, or the query of a web page, into a CommandLine or a message saying why
 * it was refused. One table of options drives the parser, the help text, the window and headless
 * checks and the page's permissions, so an option added there reaches all four. ParseCommandLine
 * first lets each argument's take function write into the line, then checks combinations and fills
 * in defaults that depend on what was given. A query is rewritten as arguments and goes through
 * that same parser. The table and the usage text are built at first use and are constant
 * afterwards.
 */
#include "app/command_line.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cstdint>
#include <set>
#include <string_view>

#include "app/decimal_text.h"
#include "app/cycling_platform.h"
#include "app/recording.h"
#include "sequencer/sequencer.h"
#include "services/exit_status.h"
#include "services/shown_text.h"

namespace vgademo {
namespace {

// HH:MM:SS.CC, two digits each, as hundredths since midnight.
bool ParseTimeOfDay(std::string_view text, std::int32_t& hundredths) {
  // The length is tested first, which keeps the indexes 2, 5 and 8 inside the text.
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return false;
  int hours = 0, minutes = 0, seconds = 0, centis = 0;
  if (!ReadWhole(text.substr(0, 2), hours) || !ReadWhole(text.substr(3, 2), minutes) ||
      !ReadWhole(text.substr(6, 2), seconds) || !ReadWhole(text.substr(9, 2), centis)) {
    return false;
  }
  // The day ends at 23:59:59.99, so 24:00:00.00 is refused, as is a second numbered 60.
  if (hours > 23 || minutes > 59 || seconds > 59 || centis > 99) return false;
  // For 12:00:00.00 this gives 720 minutes, 43,200 seconds and 4,320,000 hundredths; the largest
  // result is 8,639,999. The caller's value is written here alone, so a refused time leaves it as
  // it was.
  hundredths = ((hours * 60 + minutes) * 60 + seconds) * 100 + centis;
  return true;
}

// The window's pace as a multiple of the classic one, or "max" for no pacing.
constexpr double kSlowestSpeed = 0.1;
constexpr double kFastestSpeed = 1000;

// A limit as the help and the refusals write it.
std::string Text(double limit) { return ShortestSingle(static_cast<float>(limit)); }
// An int picks this overload and a double the one above. A std::uint64_t argument would convert
// equally well to either and not compile, so a limit of that type needs a cast or its own
// overload.
std::string Text(int limit) { return std::to_string(limit); }
std::string VideoSize(int width, int height) { return Text(width) + "x" + Text(height); }
// "30, 50 or 60": the video frame rates there are.
std::string VideoRates() {
  std::string rates;
  for (std::size_t i = 0; i < std::size(VideoOptions::kRates); ++i) {
    // With three rates the separators are nothing, then a comma, then " or " before the last.
    rates += (i == 0 ? "" : i + 1 == std::size(VideoOptions::kRates) ? " or " : ", ") + Text(VideoOptions::kRates[i]);
  }
  return rates;
}

// An empty optional stands for unpaced drawing, so "max" clears the value rather than storing some
// large number. Both limits are themselves accepted.
bool ParseSpeed(std::string_view text, std::optional<double>& speed) {
  if (text == "max") {
    speed.reset();
    return true;
  }
  double value = 0;
  if (!ReadDecimal(text, value)) return false;
  // Written as a negated range test so that a NaN would be refused as well: comparisons with it
  // are false, and a test for too small or too large would let it through.
  if (!(value >= kSlowestSpeed && value <= kFastestSpeed)) return false;
  speed = value;
  return true;
}

// A size in bytes: a whole number, 1 or more, with K, M or G for thousands,
// millions or billions.
bool ParseSize(std::string_view text, std::uint64_t& bytes) {
  std::uint64_t unit = 1;
  if (!text.empty()) {
    const std::string_view units = "KMG";
    // The letter's place gives its power of a thousand: K at 0 multiplies once, M at 1 twice, G at
    // 2 three times. So 500M is 500 times 1,000,000. The search is case-sensitive, and a
    // lower-case letter stays in the text that ReadWhole gets.
    if (const auto at = units.find(text.back()); at != std::string_view::npos) {
      for (std::size_t i = 0; i <= at; ++i) unit *= 1000;
      text.remove_suffix(1);
    }
  }
  std::uint64_t count = 0;
  // Dividing the maximum by the unit tests for overflow before the multiplication can wrap. With
  // G, the largest count accepted is 18,446,744,073.
  if (!ReadWhole(text, count) || count < 1 || count > UINT64_MAX / unit) return false;
  bytes = count * unit;
  return true;
}

// An X window's id, decimal or 0x hex. X ids have their top three bits
// clear, and 0 is no window.
bool ParseWindowId(std::string_view text, unsigned long& id) {
  constexpr std::uint32_t kLargestId = 0x1FFFFFFF;
  std::uint32_t value = 0;
  // A bare "0x" has no digits after the prefix, so it does not count as hex and goes to ReadWhole
  // as it stands.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) {
    // std::from_chars takes no 0x prefix in base 16; left in place, it would stop reading after
    // the 0.
    text.remove_prefix(2);
    if (text.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // A number too large for 32 bits comes back as an error rather than wrapped, so 0x100000001 is
    // not mistaken for window 1. The pointer test makes sure that the whole text was read.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  } else if (!ReadWhole(text, value)) {
    return false;
  }
  if (value == 0 || value > kLargestId) return false;
  id = value;
  return true;
}

// Which runs an option belongs to.
enum class Mode { Any, Window, Headless };
// Whether a page's query may give it: the options that choose the run may;
// those that write files, --window, --help and --version may not.
enum class InPage { Refused, Allowed };

// One option: everything the parser, --help and the mode checks know of it.
struct Option {
  // The name includes its leading dashes. The parser's set of given options keeps views of these
  // names, so they must outlive a parse, as string literals do.
  std::string_view name;
  // What --help shows for its value; empty for an option that takes none.
  std::string_view placeholder;
  // Checked once all arguments are read, so --headless may come before or after the options that
  // need it. Mode::Headless also puts "(headless)" before the option's help.
  Mode mode;
  InPage inPage;
  // Its lines in --help.
  std::string help;
  // Why a missing or bad value is refused: "option NAME " + this.
  std::string refusal;
  // Takes the value into the command line; false refuses it, with `detail`
  // ("option NAME: " + detail) when there is more to say than the refusal.
  bool (*take)(std::string_view value, CommandLine& line, std::string& detail);
};

// The take of an option whose value is a name (a file's, a folder's), which
// must not be empty.
template <std::optional<std::string> CommandLine::*name>
bool SetName(std::string_view value, CommandLine& line, std::string&) {
  // An empty value gets here through an attached form such as "--screenshot=", or from a page's
  // parameter that was given without a value.
  if (value.empty()) return false;
  line.*name = std::string(value);
  return true;
}

// The take of an option that only switches something on.
template <bool CommandLine::*flag>
bool SetFlag(std::string_view, CommandLine& line, std::string&) {
  line.*flag = true;
  return true;
}

// The order of the table is the order of --help and of the names that OptionsOf lists. FindOption
// hands out pointers into this vector, which stay valid because it is constant once built.
const std::vector<Option>& Options() {
  static const std::vector<Option> options = {
    Option{"--window", "", Mode::Window, InPage::Refused, "a resizable window instead of the full screen", "",
           [](std::string_view, CommandLine& line, std::string&) {
             line.windowOptions.fullScreen = false;
             return true;
           }},
    Option{"--speed", "X|max", Mode::Window, InPage::Allowed,
           "X times the classic speed, " + Text(kSlowestSpeed) + " to " + Text(kFastestSpeed) + " (default 1:\n"
           "the pace of a PC of the early 1990s); max draws\n"
           "as fast as it can and shows each refresh",
           "needs a number from " + Text(kSlowestSpeed) + " to " + Text(kFastestSpeed) + " or the word max",
           [](std::string_view value, CommandLine& line, std::string&) {
             return ParseSpeed(value, line.windowOptions.speed);
           }},
    Option{"--scale", "fill|integer", Mode::Window, InPage::Allowed,
           "fill (the default): the picture as large as fits at\n"
           "4:3, sharp at any scale; integer: whole multiples only",
           "needs fill or integer",
           [](std::string_view value, CommandLine& line, std::string&) {
             if (value != "fill" && value != "integer") return false;
             line.windowOptions.scale = value == "fill" ? PictureScale::Fill : PictureScale::Integer;
             return true;
           }},
    Option{"--display", "N", Mode::Window, InPage::Refused,
           "on monitor N, 1 or more, as the desktop counts\n"
           "them (xrandr --listmonitors counts from 0);\n"
           "default: the monitor that holds the mouse pointer",
           "needs a monitor's number, 1 or more",
           [](std::string_view value, CommandLine& line, std::string&) {
             int monitor = 0;
             if (!ReadWhole(value, monitor) || monitor < 1) return false;
             line.windowOptions.monitor = monitor;
             return true;
           }},
    Option{"--root", "", Mode::Window, InPage::Refused,
           "draw into the screen's root window, or into the\n"
           "screensaver's window XSCREENSAVER_WINDOW names",
           "",
           [](std::string_view, CommandLine& line, std::string&) {
             // No id is named here. If the environment names a screensaver's window,
             // ParseCommandLine puts that id in place of this value after the loop.
             line.windowOptions.existing = ExistingWindow{};
             return true;
           }},
    Option{"--window-id", "ID", Mode::Window, InPage::Refused,
           "draw into the existing X window ID, decimal or 0x\n"
           "hex. With either, no key is read and --cycle is\n" +
               Text(kScreensaverCycleSeconds) + " unless given",
           "needs a window's X id, decimal or 0x hex, such as 0x2a00007",
           [](std::string_view value, CommandLine& line, std::string&) {
             unsigned long id = 0;
             if (!ParseWindowId(value, id)) return false;
             line.windowOptions.existing = ExistingWindow{id};
             return true;
           }},
    Option{"--screenshot-dir", "DIR", Mode::Window, InPage::Refused,
           "where PrintScreen saves its pictures (default:\nthe user's pictures folder)",
           "needs a folder name",
           SetName<&CommandLine::screenshotDir>},
    Option{"--headless", "", Mode::Any, InPage::Allowed,
           "no window: a virtual screen, scripted keys, a virtual clock", "",
           SetFlag<&CommandLine::headless>},
    Option{"--keys", "POLL:KEY,...", Mode::Headless, InPage::Allowed, "enter KEY just before poll number POLL",
           "needs a list of POLL:KEY items",
           [](std::string_view value, CommandLine& line, std::string& detail) {
             // The script's parser writes its own message into `detail`, so a bad item is reported
             // in its words instead of the general refusal.
             auto keys = ParseKeyScript(value, detail);
             if (keys) line.headlessOptions.keys = std::move(*keys);
             // Moving the keys out leaves the optional itself engaged, so this still tells whether
             // the script was read.
             return keys.has_value();
           }},
    Option{"--time", "HH:MM:SS.CC", Mode::Headless, InPage::Allowed, "the clock's start, default 12:00:00.00",
           "needs a time of day HH:MM:SS.CC, such as 23:59:59.00",
           [](std::string_view value, CommandLine& line, std::string&) {
             return ParseTimeOfDay(value, line.headlessOptions.startHundredths);
           }},
    Option{"--polls-per-hundredth", "N", Mode::Headless, InPage::Allowed,
           "polls per hundredth of a second; 0, the\n"
           "default, stands the clock still",
           "needs a whole number 0 or more",
           [](std::string_view value, CommandLine& line, std::string&) {
             return ReadWhole(value, line.headlessOptions.pollsPerHundredth);
           }},
    Option{"--max-polls", "N", Mode::Headless, InPage::Allowed, "end the run right after poll N",
           "needs a whole number 1 or more",
           [](std::string_view value, CommandLine& line, std::string&) {
             std::uint64_t polls = 0;
             if (!ReadWhole(value, polls) || polls < 1) return false;
             // The limit stays empty unless this option is given; the check that a headless run
             // can end relies on that difference.
             line.headlessOptions.maxPolls = polls;
             return true;
           }},
    Option{"--cycle", "SECONDS", Mode::Any, InPage::Allowed,
           "move on to the next effect after SECONDS of classic\ntime with no key typed, up to " +
               Text(CyclingPlatform::kLongestSeconds),
           "needs a number of seconds above 0, up to " + Text(CyclingPlatform::kLongestSeconds),
           [](std::string_view value, CommandLine& line, std::string&) {
             double seconds = 0;
             // Zero is refused and the upper limit accepted. As with the speed, the negated form
             // would refuse a NaN too.
             if (!ReadDecimal(value, seconds) || !(seconds > 0 && seconds <= CyclingPlatform::kLongestSeconds)) {
               return false;
             }
             line.cycleSeconds = seconds;
             return true;
           }},
    Option{"--start", "N|random", Mode::Any, InPage::Allowed,
           "start at effect N, 1 to " + Text(kEffectCount) + ", as if N-1 keys had been\n"
           "typed at the first polls; random: N from the time\n"
           "of day at the start (headless: --time's), the\n"
           "default in a screensaver's window",
           "needs an effect number from 1 to " + Text(kEffectCount) + " or the word random",
           [](std::string_view value, CommandLine& line, std::string&) {
             // With "random" the effect number keeps its default, and startRandom alone carries
             // the choice.
             line.startRandom = value == "random";
             if (line.startRandom) return true;
             // The number is read straight into the line even when it then proves out of range.
             // That does no harm because ParseCommandLine returns no line at all after a refusal;
             // --record-scale and --record-fps rely on the same.
             return ReadWhole(value, line.startEffect) && line.startEffect >= 1 && line.startEffect <= kEffectCount;
           }},
    Option{"--screenshot", "FILE.png", Mode::Any, InPage::Refused,
           "write the screen as an indexed PNG when the run ends",
           "needs a file name",
           SetName<&CommandLine::screenshotPath>},
    Option{"--record", "FILE", Mode::Any, InPage::Refused,
           "record the run as the window shows it at classic\n"
           "speed: FILE.gif an animated GIF, FILE.mp4 H.264\n"
           "video, FILE.webm VP9 video",
           "needs a file name ending in .gif, .mp4 or .webm",
           [](std::string_view value, CommandLine& line, std::string&) {
             if (!RecordingKindOf(value)) return false;
             line.recordPath = std::string(value);
             return true;
           }},
    Option{"--record-scale", "N", Mode::Any, InPage::Refused,
           "a GIF N times enlarged, 1 to " + Text(Recording::kLargestScale) + " (default 1)",
           "needs a whole number from 1 to " + Text(Recording::kLargestScale),
           [](std::string_view value, CommandLine& line, std::string&) {
             return ReadWhole(value, line.recordScale) && line.recordScale >= 1 &&
                    line.recordScale <= Recording::kLargestScale;
           }},
    Option{"--record-size", "WIDTHxHEIGHT", Mode::Any, InPage::Refused,
           "a video's frame, even sizes up to " + VideoSize(VideoOptions::kLargestWidth, VideoOptions::kLargestHeight) +
               "\n(default " + VideoSize(VideoOptions{}.width, VideoOptions{}.height) + "); the picture fills it at 4:3",
           "needs an even WIDTHxHEIGHT from 2x2 to " +
               VideoSize(VideoOptions::kLargestWidth, VideoOptions::kLargestHeight) + ", such as 1920x1080",
           [](std::string_view value, CommandLine& line, std::string&) {
             // The text is split at the first lower-case x: in 1920x1080 it stands at index 4,
             // leaving 1920 before it and 1080 after it.
             const std::size_t by = value.find('x');
             int width = 0, height = 0;
             if (by == std::string_view::npos || !ReadWhole(value.substr(0, by), width) ||
                 !ReadWhole(value.substr(by + 1), height)) {
               return false;
             }
             if (width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0 || width > VideoOptions::kLargestWidth ||
                 height > VideoOptions::kLargestHeight) {
               return false;
             }
             // The two sizes are stored together, after both have passed.
             line.video.width = width;
             line.video.height = height;
             return true;
           }},
    Option{"--record-fps", "N", Mode::Any, InPage::Refused,
           "a video's frames per second: " + VideoRates() + " (default " + Text(VideoOptions{}.fps) + ")",
           "needs " + VideoRates(),
           [](std::string_view value, CommandLine& line, std::string&) {
             return ReadWhole(value, line.video.fps) &&
                    std::find(std::begin(VideoOptions::kRates), std::end(VideoOptions::kRates), line.video.fps) !=
                        std::end(VideoOptions::kRates);
           }},
    Option{"--record-quality", "QUALITY", Mode::Any, InPage::Refused,
           "a video's quality: standard (the default), as\n"
           "players and sharing sites take it; or lossless\n"
           "(MP4 only), every pixel exact, for editing",
           "needs standard or lossless",
           [](std::string_view value, CommandLine& line, std::string&) {
             if (value != "standard" && value != "lossless") return false;
             // Whether lossless suits the recording can't be judged yet, since --record may still
             // follow; ParseCommandLine tests it after the loop.
             line.video.lossless = value == "lossless";
             return true;
           }},
    Option{"--record-limit", "SIZE", Mode::Any, InPage::Refused,
           "stop the recording before it grows past SIZE bytes;\n"
           "K, M or G for thousands, millions, billions\n"
           "(default 1G); the run goes on",
           "needs a size in bytes, 1 or more, such as 500M or 2G",
           [](std::string_view value, CommandLine& line, std::string&) { return ParseSize(value, line.recordLimitBytes); }},
    Option{"--save-run", "FILE", Mode::Any, InPage::Allowed,
           "write what the run took in (its keys and clock\n"
           "readings) when it ends, for --play",
           "needs a file name",
           SetName<&CommandLine::saveRunPath>},
    Option{"--play", "FILE", Mode::Any, InPage::Allowed,
           "play back a run saved by --save-run: headless to\n"
           "the same end, in the window at its pace (--speed\n"
           "scales it; a key takes over, Escape ends)",
           "needs a file name",
           SetName<&CommandLine::playPath>},
    Option{"--print-keys", "", Mode::Any, InPage::Refused,
           "with --play: print the headless command line (one\n"
           "argument a line) that makes the same run, and exit",
           "", SetFlag<&CommandLine::printKeys>},
    Option{"--report", "", Mode::Any, InPage::Refused, "print the run's end state as JSON when the run ends", "",
           SetFlag<&CommandLine::report>},
    Option{"--help", "", Mode::Any, InPage::Refused, "show this text", "",
           SetFlag<&CommandLine::help>},
    Option{"--version", "", Mode::Any, InPage::Refused, "show the version", "",
           SetFlag<&CommandLine::version>},
  };
  return options;
}

// A query's %-escaped text, '+' for a space; false for a bad escape.
bool DecodeQueryText(std::string_view text, std::string& decoded) {
  // Gives a digit's value from 0 to 15 in either case, and -1 for a character that is no hex
  // digit.
  const auto hex = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] != '%') {
      decoded += text[i];
    } else if (i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      // For %3A this is 3 times 16 plus 10, or 58, the colon that --keys needs. The loop's own
      // step passes the percent sign, and the extra two pass the digits.
      decoded += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      // Reached by a percent sign without two hex digits after it, as in "%4" at the end or "%zz".
      // The text decoded so far stays in `decoded`, so callers must not use it after a false.
      return false;
    }
  }
  return true;
}

// What a replay holds, and so --play refuses.
constexpr std::string_view kHeldByReplay[] = {"--keys", "--time", "--polls-per-hundredth", "--start", "--cycle"};

// The match is exact, dashes included, so abbreviations are not found. Null means that there is no
// such option.
const Option* FindOption(std::string_view name) {
  for (const Option& option : Options()) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// "options A, B and C": the options of one mode, for the refusals that name them.
std::string OptionsOf(Mode mode) {
  // Reading the names from the table keeps the refusals in step with it. For Mode::Headless the
  // result is "options --keys, --time, --polls-per-hundredth and --max-polls".
  std::vector<std::string_view> names;
  for (const Option& option : Options()) {
    if (option.mode == mode) names.push_back(option.name);
  }
  std::string list = "options";
  for (std::size_t i = 0; i < names.size(); ++i) {
    list += i == 0 ? " " : i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  return list;
}

// The help column: values' placeholders end before it, help lines start in it.
constexpr std::size_t kHelpColumn = 30;
// The width the help's paragraphs are broken to: inside 80 columns.
constexpr std::size_t kHelpWidth = 78;

// Words broken into lines of at most kHelpWidth, each line ending in a
// newline.
std::string Paragraph(std::string_view text) {
  std::string paragraph, line;
  // The step drops a word and the space after it. The last word has no space, so the minimum keeps
  // remove_prefix from going past the end, which would be undefined.
  for (std::size_t end; !text.empty(); text.remove_prefix(std::min(end + 1, text.size()))) {
    end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    // The added 1 is the space before the word. A word longer than the width is not split: with
    // the line empty it is taken whole and overruns.
    if (!line.empty() && line.size() + 1 + word.size() > kHelpWidth) {
      paragraph += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + std::string(word);
  }
  return paragraph + line + "\n";
}

// "Exit status: 0 Escape, ..., 128+N signal N."
std::string ExitStatusText() {
  std::string text = "Exit status:";
  for (const ExitStatusMeaning& status : kExitStatuses) {
    // The text ends in a colon just before the first status, which therefore gets no comma.
    if (text.back() != ':') text += ',';
    text += " " + std::to_string(status.value) + (status.value == kSignalStatusBase ? "+N " : " ");
    text += status.meaning;
  }
  return text + ".";
}

// Lays out the option table under a fixed heading, then adds the key names, the window's own keys
// and the exit statuses. It runs once, from UsageText.
std::string MakeUsage() {
  std::string usage =
      "Usage: vgademo [OPTIONS]\n"
      "Twelve animated drawing effects on a 640x480 screen of 16 colours. Any key\n"
      "moves on to the next effect; Escape ends the program.\n"
      "\n"
      "With no option it fills the screen at the desktop's resolution.\n"
      "\n";
  for (const Option& option : Options()) {
    std::string head = "  " + std::string(option.name);
    if (!option.placeholder.empty()) head += " " + std::string(option.placeholder);
    // Pads to the help column, but keeps at least one space when the head is as long as the column
    // or longer. "  --speed X|max" has 15 characters and gets 15 spaces.
    head.resize(std::max(head.size() + 1, kHelpColumn), ' ');
    usage += head;
    if (option.mode == Mode::Headless) usage += "(headless) ";
    std::string_view help = option.help;
    // Each newline in a help text ends a line and indents the next one to the help column. What
    // follows the last newline, or a help text without one, is added after the loop.
    for (std::size_t end; (end = help.find('\n')) != std::string_view::npos; help.remove_prefix(end + 1)) {
      usage += std::string(help.substr(0, end)) + "\n" + std::string(kHelpColumn, ' ');
    }
    usage += std::string(help) + "\n";
  }
  usage += "\n" + Paragraph("Key names: " + KeyNames() + ".");
  usage +=
      "In the window, Alt+Enter toggles full screen and PrintScreen saves a screenshot;\n"
      "neither moves on.\n";
  return usage + Paragraph(ExitStatusText());
}

}  // namespace

// The reference is to a static string, so it stays good until the program ends.
const std::string& UsageText() {
  static const std::string usage = MakeUsage();
  return usage;
}

// The arguments must come without the program's name, since the first element is parsed like the
// others. Refusals return an empty optional with the reason in `error`. A screensaverWindow that
// is null or empty counts as not set.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error,
                                            const char* screensaverWindow) {
  CommandLine line;
  // Holds the table's names, not the caller's text. The checks below ask this set, because a value
  // equal to its default doesn't show whether the user chose it.
  std::set<std::string_view> given;
  const auto fail = [&](const std::string& message) {
    error = message;
    return std::nullopt;
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view name = args[i];
    std::optional<std::string_view> attached;
    // Splitting at the first equals sign leaves later ones in the value: "--screenshot=a=b.png"
    // names the file a=b.png.
    if (const auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string_view::npos) {
      attached = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const Option* option = FindOption(name);
    if (option == nullptr) return fail("unknown option '" + args[i] + "' (see --help)");
    const std::string named = "option " + std::string(name);
    // Refusing a repeat before its value is looked at means that a take function runs at most once
    // for its option in a parse.
    if (!given.insert(option->name).second) return fail(named + " given more than once");

    std::string_view value;
    if (option->placeholder.empty()) {
      // An attached value counts even when it is empty, so "--report=" is refused too.
      if (attached) return fail(named + " takes no value");
    } else if (attached) {
      value = *attached;
    } else if (i + 1 < args.size()) {
      // Advancing the index here keeps the loop from reading the value as an option of its own.
      value = args[++i];
      // "--screenshot --report" more likely lost a file name than named a
      // file "--report"; that file is "--screenshot=--report" or "./--report".
      if (value.rfind("--", 0) == 0 && FindOption(value.substr(0, value.find('=')))) {
        // The part before an equals sign is what is compared, so "--report=x" is caught as well. A
        // value that starts with dashes but matches no option still passes as a name.
        return fail(named + " " + std::string(option->refusal) + ", not the option " + std::string(value) +
                    " (for a value that starts with --, write " + std::string(name) + "=" + std::string(value) + ")");
      }
    } else {
      return fail(named + " " + std::string(option->refusal));
    }
    std::string detail;
    if (!option->take(value, line, detail)) {
      return fail(detail.empty() ? named + " " + std::string(option->refusal) : named + ": " + detail);
    }
  }

  // Help and the version skip the checks on combinations and on the run's end. The loop is over by
  // now, so an unknown option or a bad value beside them has still been refused.
  if (line.help || line.version) return line;
  if (given.count("--record-limit") != 0 && !line.recordPath) return fail("option --record-limit needs --record");
  // Each recording option belongs to a GIF or to a video.
  // (--record took only a name of a kind it knows.)
  const RecordingKind kind = line.recordPath ? RecordingKindOf(*line.recordPath).value_or(RecordingKind::Gif)
                                             : RecordingKind::Gif;
  const bool video = line.recordPath && kind != RecordingKind::Gif;
  // Without --record the kind falls back to Gif, so the path has to be tested as well as the kind.
  if (given.count("--record-scale") != 0 && (video || !line.recordPath)) {
    return fail(video ? "option --record-scale is for a GIF; a video takes --record-size"
                      : "option --record-scale needs --record FILE.gif");
  }
  for (const std::string_view name : {"--record-size", "--record-fps", "--record-quality"}) {
    // A GIF and a missing --record are refused alike here, because `video` is false for both.
    if (given.count(name) != 0 && !video) {
      return fail("option " + std::string(name) + " is for a video: it needs --record FILE.mp4 or FILE.webm");
    }
  }
  // The loop above has already refused --record-quality without a video, so a kind other than MP4
  // here is the WebM that the message names.
  if (line.video.lossless && kind != RecordingKind::Mp4) {
    return fail("option --record-quality lossless needs --record FILE.mp4: a WebM is written with loss");
  }
  const auto givenOf = [&](Mode mode) {
    for (const std::string_view name : given) {
      // The lookup can't give null: names enter the set after FindOption has found them.
      if (FindOption(name)->mode == mode) return true;
    }
    return false;
  };
  if (!line.headless && givenOf(Mode::Headless)) return fail(OptionsOf(Mode::Headless) + " need --headless");
  if (line.headless && givenOf(Mode::Window)) {
    return fail(OptionsOf(Mode::Window) + " are for the window, not --headless");
  }
  // A set counts 0 or 1 for each name, so the sum is the number of these options given.
  if (given.count("--window") + given.count("--root") + given.count("--window-id") > 1) {
    return fail("options --window, --root and --window-id each choose where to draw: give one of them");
  }
  if (line.printKeys) {
    if (!line.playPath) return fail("option --print-keys needs --play");
    for (const std::string_view name : {"--screenshot", "--record", "--report", "--save-run"}) {
      if (given.count(name) != 0) return fail("option --print-keys prints and runs nothing: drop " + std::string(name));
    }
  }
  if (line.playPath) {
    std::string held;
    for (const std::string_view name : kHeldByReplay) {
      // Gathers the conflicts before failing, so that one message names them together, in the
      // order of kHeldByReplay. --max-polls is not among them and may accompany a replay.
      if (given.count(name) != 0) held += (held.empty() ? "" : ", ") + std::string(name);
    }
    if (!held.empty()) return fail("option --play takes the keys, the clock and the effects from the replay: drop " + held);
  }
  // The screensaver's window, named in the environment, is where --root
  // draws, and where a window run draws that names no window on the command
  // line (--window asks for one of the program's own).
  std::optional<ExistingWindow>& existing = line.windowOptions.existing;
  // --root is left out on purpose of this test: it gives way to the window named in the
  // environment, whereas --window and --window-id win over it.
  const bool windowNamed = given.count("--window") != 0 || given.count("--window-id") != 0;
  if (!line.headless && !windowNamed && screensaverWindow != nullptr && *screensaverWindow != '\0') {
    unsigned long id = 0;
    // A malformed id stops the program with a message that names the variable, instead of falling
    // back to a window of its own.
    if (!ParseWindowId(screensaverWindow, id)) {
      return fail(std::string(kScreensaverWindowVariable) + "=" + screensaverWindow +
                  " is not a window's X id (decimal or 0x hex)");
    }
    existing = ExistingWindow{id};
  }
  // Has to follow the environment's window: that one also sets `existing`, and --display is
  // refused beside it just as beside --root.
  if (existing && line.windowOptions.monitor) {
    return fail("option --display is for the program's own window, not for another client's it draws into");
  }
  // A screensaver's window moves on by itself, starts anywhere (one
  // activation does not show what the last began with) and shows whole
  // multiples of the picture, unless the command line says otherwise.
  if (existing && !line.cycleSeconds && !line.playPath) line.cycleSeconds = kScreensaverCycleSeconds;
  // Asks whether --start was given, not whether startRandom is false, since "--start 1" must keep
  // the screensaver's run at effect 1. A replay brings its own start.
  if (existing && given.count("--start") == 0 && !line.playPath) line.startRandom = true;
  // An explicit "--scale fill" has to survive although it equals the default, hence the question
  // to the set.
  if (existing && given.count("--scale") == 0) line.windowOptions.scale = PictureScale::Integer;
  // A headless run must reach its end: --max-polls, or else an Escape that a
  // poll takes. An Escape past --max-polls is fine: the run stops part-way.
  if (line.headless && !line.headlessOptions.maxPolls && !line.playPath) {
    // Looked for separately so that a script without an Escape gets a different message from one
    // whose Escape no poll takes.
    bool escapes = false;
    for (const ScriptedKey& key : line.headlessOptions.keys) escapes = escapes || key.key.character == kEscapeCode;
    if (!escapes) return fail("a headless run needs an end: give --max-polls N or an esc in --keys");
    if (!PollTakingEscape(line.headlessOptions.keys)) {
      return fail("a headless run needs an end: every esc in --keys finds the 15-key type-ahead buffer full and is "
                  "dropped, or waits past the last poll there can be; give --max-polls N or an esc at a later poll");
    }
  }
  return line;
}

namespace {

// Rewrites each parameter as an argument, so "start=3&headless" becomes "--start=3" and
// "--headless". The query must come without its leading question mark, which would otherwise
// become part of the first name.
std::optional<CommandLine> ParseQueryItems(std::string_view query, std::string& error) {
  constexpr std::string_view kEmbed = "embed";
  std::vector<std::string> args;
  bool embed = false;
  for (std::size_t end; !query.empty(); query.remove_prefix(std::min(end + 1, query.size()))) {
    end = std::min(query.find('&'), query.size());
    const std::string_view item = query.substr(0, end);
    // Doubled, leading or trailing ampersands leave empty items, which are skipped.
    if (item.empty()) continue;
    const std::size_t equals = item.find('=');
    std::string name, value;
    // Decoding comes after the splitting, so an escaped ampersand or equals sign (%26, %3D) stays
    // part of the text and separates nothing. An item without an equals sign is all name.
    if (!DecodeQueryText(item.substr(0, equals), name) ||
        (equals != std::string_view::npos && !DecodeQueryText(item.substr(equals + 1), value))) {
      error = "malformed %-escape in parameter '" + std::string(item) + "'";
      return std::nullopt;
    }
    // Handled before the lookup because the table has no such option. Unlike an option, it may be
    // repeated.
    if (name == kEmbed) {
      if (equals != std::string_view::npos) {
        error = "parameter 'embed' takes no value";
        return std::nullopt;
      }
      embed = true;
      continue;
    }
    const Option* option = FindOption("--" + name);
    if (option == nullptr) {
      error = "unknown parameter '" + name + "'";
      return std::nullopt;
    }
    if (option->inPage == InPage::Refused) {
      error = "parameter '" + name + "' is not for the page";
      return std::nullopt;
    }
    // Attached, so that a missing value is refused rather than taken from the next parameter.
    const bool attach = equals != std::string_view::npos || !option->placeholder.empty();
    // A bare "start" becomes "--start=" and is refused for its empty value, while "headless=1"
    // becomes "--headless=1" and is refused for having one.
    args.push_back(attach ? "--" + name + "=" + value : "--" + name);
  }
  // The page shows the deterministic run too: its scale is taken apart, by
  // the same option (given more than once, refused as it is), and holds for
  // either run.
  const auto isScale = [](const std::string& arg) { return arg.rfind("--scale", 0) == 0; };
  std::vector<std::string> scales;
  // The test is on the prefix, and --scale is the one option in the table that begins so. Another
  // whose name started with --scale would be pulled out of the arguments too.
  std::copy_if(args.begin(), args.end(), std::back_inserter(scales), isScale);
  std::optional<PictureScale> pictureScale;
  if (!scales.empty()) {
    const auto apart = ParseCommandLine(scales, error);
    if (!apart) return std::nullopt;
    // The scale is the one setting kept from this separate parse; the rest of that line holds
    // defaults.
    pictureScale = apart->windowOptions.scale;
    args.erase(std::remove_if(args.begin(), args.end(), isScale), args.end());
  }
  auto line = ParseCommandLine(args, error);
  // Put back after the parse because --headless together with --scale would be refused in it.
  // "headless&scale=integer" with an end to its run thus gives a headless line with the integer
  // scale.
  if (line && pictureScale) line->windowOptions.scale = *pictureScale;
  if (line) line->embed = embed;
  return line;
}

}  // namespace

// Passes on what ParseQueryItems returns. Its own refusals and those it forwards from
// ParseCommandLine leave through this one place, where the decoded text that they quote is made
// fit to show.
std::optional<CommandLine> ParseQuery(std::string_view query, std::string& error) {
  auto line = ParseQueryItems(query, error);
  // The page shows the message whole: a %00 or a control byte in it, escaped.
  if (!line) error = Shown(error);
  return line;
}

}  // namespace vgademo
