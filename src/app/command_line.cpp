#include "app/command_line.h"

#include <charconv>
#include <set>
#include <string_view>

namespace vgademo {

const char* const kUsage =
    "Usage: vgademo [OPTIONS]\n"
    "Twelve animated drawing effects on a 640x480 screen of 16 colours. Any key\n"
    "moves on to the next effect; Escape ends the program.\n"
    "\n"
    "With no option it fills the screen at the desktop's resolution.\n"
    "\n"
    "  --window                    a resizable window instead of the full screen\n"
    "  --speed X|max               X times the classic speed, 0.1 to 1000 (default 1:\n"
    "                              the pace of a PC of the early 1990s); max draws\n"
    "                              as fast as it can and shows each refresh\n"
    "  --headless                  no window: a virtual screen, scripted keys, a virtual clock\n"
    "  --keys POLL:KEY,...         (headless) enter KEY just before poll number POLL\n"
    "  --time HH:MM:SS.CC          (headless) the clock's start, default 12:00:00.00\n"
    "  --polls-per-hundredth N     (headless) polls per hundredth of a second; 0, the\n"
    "                              default, stands the clock still\n"
    "  --max-polls N               (headless) end the run right after poll N\n"
    "  --screenshot FILE.png       write the screen as an indexed PNG when the run ends\n"
    "  --report                    print the run's end state as JSON when the run ends\n"
    "  --help                      show this text\n"
    "  --version                   show the version\n"
    "\n"
    "Key names: a-z 0-9 space enter tab backspace esc f1-f12 up down left right\n"
    "home end pgup pgdn ins del.\n"
    "Exit status: 0 Escape, a closed window or --max-polls, 1 a fault, 2 a bad command\n"
    "line, 3 no display to open, 4 an output file could not be written, 128+N signal N.\n";

namespace {

template <typename T>
bool ParseWhole(std::string_view text, T& value) {
  // Digits only: from_chars would take a minus sign for signed fields.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// HH:MM:SS.CC, two digits each, as hundredths since midnight.
bool ParseTimeOfDay(std::string_view text, std::int32_t& hundredths) {
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return false;
  int hours = 0, minutes = 0, seconds = 0, centis = 0;
  if (!ParseWhole(text.substr(0, 2), hours) || !ParseWhole(text.substr(3, 2), minutes) ||
      !ParseWhole(text.substr(6, 2), seconds) || !ParseWhole(text.substr(9, 2), centis)) {
    return false;
  }
  if (hours > 23 || minutes > 59 || seconds > 59 || centis > 99) return false;
  hundredths = ((hours * 60 + minutes) * 60 + seconds) * 100 + centis;
  return true;
}

// X in 0.1..1000, or "max" for no pacing.
bool ParseSpeed(std::string_view text, std::optional<double>& speed) {
  if (text == "max") {
    speed.reset();
    return true;
  }
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  if (!(value >= kSlowestSpeed && value <= kFastestSpeed)) return false;
  speed = value;
  return true;
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine line;
  std::set<std::string> seen;
  bool hasKeys = false, hasTime = false, hasRate = false, hasWindowOption = false;
  const auto fail = [&](const std::string& message) {
    error = message;
    return std::nullopt;
  };

  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string option = args[i];
    std::optional<std::string> attached;
    if (const auto equals = option.find('='); option.rfind("--", 0) == 0 && equals != std::string::npos) {
      attached = option.substr(equals + 1);
      option.resize(equals);
    }
    if (!seen.insert(option).second) return fail("option " + option + " given more than once");
    const auto value = [&]() -> std::optional<std::string> {
      if (attached) return attached;
      if (i + 1 < args.size()) return args[++i];
      return std::nullopt;
    };
    const auto flag = [&]() {
      if (attached) error = "option " + option + " takes no value";
      return !attached;
    };

    if (option == "--help") {
      if (!flag()) return std::nullopt;
      line.help = true;
    } else if (option == "--version") {
      if (!flag()) return std::nullopt;
      line.version = true;
    } else if (option == "--headless") {
      if (!flag()) return std::nullopt;
      line.headless = true;
    } else if (option == "--window") {
      if (!flag()) return std::nullopt;
      line.windowOptions.fullScreen = false;
      hasWindowOption = true;
    } else if (option == "--speed") {
      const auto text = value();
      if (!text || !ParseSpeed(*text, line.windowOptions.speed)) {
        return fail("option --speed needs a number from 0.1 to 1000 or the word max");
      }
      hasWindowOption = true;
    } else if (option == "--report") {
      if (!flag()) return std::nullopt;
      line.report = true;
    } else if (option == "--screenshot") {
      const auto path = value();
      if (!path || path->empty()) return fail("option --screenshot needs a file name");
      line.screenshotPath = *path;
    } else if (option == "--keys") {
      const auto script = value();
      if (!script) return fail("option --keys needs a list of POLL:KEY items");
      std::string keyError;
      auto keys = ParseKeyScript(*script, keyError);
      if (!keys) return fail("option --keys: " + keyError);
      line.headlessOptions.keys = std::move(*keys);
      hasKeys = true;
    } else if (option == "--time") {
      const auto text = value();
      if (!text || !ParseTimeOfDay(*text, line.headlessOptions.startHundredths)) {
        return fail("option --time needs a time of day HH:MM:SS.CC, such as 23:59:59.00");
      }
      hasTime = true;
    } else if (option == "--polls-per-hundredth") {
      const auto text = value();
      if (!text || !ParseWhole(*text, line.headlessOptions.pollsPerHundredth)) {
        return fail("option --polls-per-hundredth needs a whole number 0 or more");
      }
      hasRate = true;
    } else if (option == "--max-polls") {
      const auto text = value();
      std::uint64_t polls = 0;
      if (!text || !ParseWhole(*text, polls) || polls < 1) return fail("option --max-polls needs a whole number 1 or more");
      line.headlessOptions.maxPolls = polls;
    } else {
      return fail("unknown option '" + args[i] + "' (see --help)");
    }
  }

  if (line.help || line.version) return line;
  if (!line.headless && (hasKeys || hasTime || hasRate || line.headlessOptions.maxPolls)) {
    return fail("options --keys, --time, --polls-per-hundredth and --max-polls need --headless");
  }
  if (line.headless && hasWindowOption) return fail("options --window and --speed are for the window, not --headless");
  if (line.headless && !line.headlessOptions.maxPolls) {
    bool escapes = false;
    for (const ScriptedKey& key : line.headlessOptions.keys) escapes = escapes || key.key.character == 27;
    if (!escapes) return fail("a headless run needs an end: give --max-polls N or an esc in --keys");
    if (!ScriptDeliversEscape(line.headlessOptions.keys)) {
      return fail("a headless run needs an end: every esc in --keys finds the 15-key type-ahead buffer full and is "
                  "dropped; give --max-polls N or an esc at a later poll");
    }
  }
  return line;
}

}  // namespace vgademo
