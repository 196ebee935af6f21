#pragma once
// The program's exit statuses: each value once, with what it means as --help
// gives it; the manual page and docs/headless.md are checked against the
// table.
#include <string_view>

namespace vgademo {

inline constexpr int kSuccessStatus = 0;
inline constexpr int kFaultStatus = 1;
// A bad command line, or a window it or the environment names that the
// display does not have.
inline constexpr int kUsageStatus = 2;
// No display to open, or the display lost while the program runs.
inline constexpr int kNoDisplayStatus = 3;
// The screenshot, the recording, the report or the help could not be written.
inline constexpr int kOutputStatus = 4;
// A window was asked for and the program has none: its window module is
// missing or cannot be loaded, or the build has none.
inline constexpr int kNoWindowStatus = 5;
// Signal N ends the run with this + N.
inline constexpr int kSignalStatusBase = 128;

struct ExitStatusMeaning {
  int value;
  std::string_view meaning;
};

inline constexpr ExitStatusMeaning kExitStatuses[] = {
    {kSuccessStatus, "Escape, a closed window or --max-polls"},
    {kFaultStatus, "a fault"},
    {kUsageStatus, "a bad command line or a window id that names no window"},
    {kNoDisplayStatus, "no display to open or the display lost"},
    {kOutputStatus, "an output file could not be written"},
    {kNoWindowStatus, "no window module to load"},
    {kSignalStatusBase, "signal N"},
};

}  // namespace vgademo
