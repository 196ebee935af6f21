#pragma once
// The screensaver's settings: what each is called where it is kept, the
// option of the command line it is given to (whose checks are its range),
// its default and its label in the settings dialog, in one table. Kept as
// text, so that a setting is exactly the option's value.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vgademo {

enum class SaverSetting : std::uint8_t { Cycle, Speed, Start };
inline constexpr std::size_t kSaverSettingCount = 3;

struct SaverSettingInfo {
  std::string_view name;    // the value's name under kSaverSettingsKey
  std::string_view option;  // the command line's option that takes it
  std::string fallback;     // the default
  std::string_view label;   // in the settings dialog
};

// Where the settings are kept, for each user: a key under HKEY_CURRENT_USER.
inline constexpr const char* kSaverSettingsKey = "Software\\vgademo";

const SaverSettingInfo& InfoOf(SaverSetting setting);

// What --start takes for a first effect chosen at random.
inline constexpr std::string_view kRandomStart = "random";

using SaverValues = std::array<std::string, kSaverSettingCount>;

// One setting as it was found where settings are kept.
struct StoredSetting {
  enum class State : std::uint8_t { Absent, Text, Unreadable };
  State state = State::Absent;
  std::string text;
};

struct LoadedSettings {
  SaverValues values;
  // One line on the settings that could not be read or were refused and so
  // fell back to their defaults; empty when none did. A setting never saved
  // takes its default silently.
  std::string notice;
};

// The settings as `read` finds them, by name.
LoadedSettings LoadSaverSettings(const std::function<StoredSetting(std::string_view name)>& read);

// Why `value` will not do for `setting`, starting with its label; nullopt
// when it will.
std::optional<std::string> CheckSaverSetting(SaverSetting setting, std::string_view value);

// The settings as the options of the command line that runs them.
std::vector<std::string> SaverOptions(const SaverValues& values);

}  // namespace vgademo
