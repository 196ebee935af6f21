/*
 * Ties each screensaver setting to one command-line option, so that the option's own parser
 * decides which values are accepted. A constant table supplies the names, defaults and labels;
 * loading and checking both put a value through the same trial parse, and loaded values can then
 * be turned back into arguments.
 */
#include "app/saver_settings.h"

#include "app/command_line.h"
#include "app/decimal_text.h"
#include "services/shown_text.h"

namespace vgademo {
namespace {

const std::array<SaverSettingInfo, kSaverSettingCount>& Table() {
  // The rows must stand in SaverSetting's order, since InfoOf indexes by the enumerator's value:
  // Speed is 1, the second row.
  static const std::array<SaverSettingInfo, kSaverSettingCount> table = {{
      {"Cycle", "--cycle", ShortestSingle(static_cast<float>(kScreensaverCycleSeconds)),
       "Seconds before the next effect"},
      {"Speed", "--speed", ShortestSingle(static_cast<float>(*WindowOptions{}.speed)),
       "Speed (times the classic pace, or max)"},
      {"Start", "--start", std::string(kRandomStart), "First effect"},
  }};
  return table;
}

// Why the command line refuses `value` for the setting's option, "needs
// ..."; nullopt when it takes it.
std::optional<std::string> Refusal(const SaverSettingInfo& info, std::string_view value) {
  std::string error;
  if (ParseCommandLine({std::string(info.option), std::string(value)}, error)) return std::nullopt;
  const std::string named = "option " + std::string(info.option) + " ";
  // Callers put their own name in front, so "option --cycle needs ..." becomes "needs ..."; an
  // error that begins otherwise is kept whole.
  if (error.rfind(named, 0) == 0) error.erase(0, named.size());
  return error;
}

}  // namespace

const SaverSettingInfo& InfoOf(SaverSetting setting) { return Table()[static_cast<std::size_t>(setting)]; }

std::optional<std::string> CheckSaverSetting(SaverSetting setting, std::string_view value) {
  const SaverSettingInfo& info = InfoOf(setting);
  const auto refusal = Refusal(info, value);
  if (!refusal) return std::nullopt;
  return std::string(info.label) + " " + *refusal;
}

LoadedSettings LoadSaverSettings(const std::function<StoredSetting(std::string_view name)>& read) {
  LoadedSettings loaded;
  for (std::size_t i = 0; i < kSaverSettingCount; ++i) {
    const auto setting = static_cast<SaverSetting>(i);
    const SaverSettingInfo& info = InfoOf(setting);
    // The default goes in first, so absent, unreadable or refused values leave it standing.
    loaded.values[i] = info.fallback;
    const StoredSetting stored = read(info.name);
    std::optional<std::string> problem;
    if (stored.state == StoredSetting::State::Unreadable) {
      problem = std::string(info.name) + " cannot be read";
    } else if (stored.state == StoredSetting::State::Text) {
      if (const auto refusal = Refusal(info, stored.text)) {
        problem = std::string(info.name) + " '" + Shown(stored.text) + "' " + *refusal;
      } else {
        loaded.values[i] = stored.text;
      }
    }
    if (problem) {
      loaded.notice += (loaded.notice.empty() ? "" : "; ") + *problem + ", so it is " + info.fallback;
    }
  }
  // Added only after the loop, which takes a non-empty notice to mean an earlier problem and puts
  // "; " before the next.
  if (!loaded.notice.empty()) loaded.notice = "saved settings: " + loaded.notice;
  return loaded;
}

std::vector<std::string> SaverOptions(const SaverValues& values) {
  std::vector<std::string> options;
  for (std::size_t i = 0; i < kSaverSettingCount; ++i) {
    // Option and value are separate elements, so three settings give six, starting with "--cycle"
    // and its value.
    options.emplace_back(InfoOf(static_cast<SaverSetting>(i)).option);
    options.push_back(values[i]);
  }
  return options;
}

}  // namespace vgademo
