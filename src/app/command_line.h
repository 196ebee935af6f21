#pragma once
// The command line. Every option is checked here, so a bad one never reaches
// a platform.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/recording.h"
#include "platform/headless/headless_platform.h"
#include "platform/common/window_options.h"

namespace vgademo {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool headless = false;
  HeadlessOptions headlessOptions;
  WindowOptions windowOptions;
  std::optional<std::string> screenshotPath;
  // --start's effect; with startRandom, the run's first effect is chosen
  // from the time of day it starts at instead (see StartEffectOf).
  int startEffect = 1;
  bool startRandom = false;
  std::optional<double> cycleSeconds;
  std::optional<std::string> recordPath;
  // Where PrintScreen in the window writes; nullopt for the user's pictures folder.
  std::optional<std::string> screenshotDir;
  int recordScale = 1;
  VideoOptions video;  // for a recording to a video file
  std::uint64_t recordLimitBytes = RecordingOptions::kDefaultLimitBytes;
  bool report = false;
  // --save-run's file, and --play's: the replay that takes the place of the
  // keys, the clock, --start and --cycle.
  std::optional<std::string> saveRunPath;
  std::optional<std::string> playPath;
  bool printKeys = false;
  // The page's query only: the page is shown in a frame of another page.
  bool embed = false;
};

// How long an effect runs where no key is read from the window, unless
// --cycle says otherwise.
inline constexpr double kScreensaverCycleSeconds = 30;

// What a screensaver puts in the environment of the program it starts: the
// X id of the window to draw into.
inline constexpr const char* kScreensaverWindowVariable = "XSCREENSAVER_WINDOW";

// The parsed command line, or nullopt with a message naming the bad option.
// `screensaverWindow` is the value of kScreensaverWindowVariable, if set.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error,
                                            const char* screensaverWindow = nullptr);

// The page's query (without its '?'), NAME or NAME=VALUE items joined by '&'
// and %-escaped, as the options --NAME[=VALUE] they stand for, through the
// same table and checks. The page takes the options that choose the run,
// --play (a file beside the page, which the page fetches) and --save-run (a
// download); those that write files, --window, --help and --version are
// refused, as is any name that is no option. `embed`, the page's own
// parameter, takes no value.
std::optional<CommandLine> ParseQuery(std::string_view query, std::string& error);

// The --help text, made from the table of options.
const std::string& UsageText();

}  // namespace vgademo
