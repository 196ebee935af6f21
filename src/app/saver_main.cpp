// vgademo.scr: the program as Windows runs a screensaver. /s over every
// monitor, /p in the preview's window, /c (or nothing) the settings dialog;
// the settings are kept for each user in the registry, and /s and /p run
// with them.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/run.h"
#include "app/saver_arguments.h"
#include "app/saver_settings.h"
#include "platform/win32/settings_dialog.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"
#include "sequencer/sequencer.h"
#include "services/exit_status.h"
#include "services/numbers.h"
#include "services/shown_text.h"

namespace {

using namespace vgademo;

// The longest text a setting may hold: far more than any value takes.
constexpr DWORD kLongestSettingBytes = 256;

HWND HandleOf(std::uint32_t window) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window)); }

bool HasStandardError() {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  return error != nullptr && error != INVALID_HANDLE_VALUE && GetFileType(error) != FILE_TYPE_UNKNOWN;
}

// Why the saver does not run: on standard error where it has one (a
// command line or a script ran it), else in a message box (it was run by
// hand, from the desktop).
void TellUser(const std::string& message) {
  if (HasStandardError()) {
    std::fprintf(stderr, "vgademo: %s\n", message.c_str());
  } else {
    MessageBoxW(nullptr, Widened(message).c_str(), L"vgademo", MB_OK | MB_ICONERROR);
  }
}

// A line for whoever watches: on standard error where there is one, and in
// the debugger's output; never a box over the screen the saver covers.
void Note(const std::string& message) {
  OutputDebugStringW(Widened("vgademo: " + message + "\n").c_str());
  if (HasStandardError()) std::fprintf(stderr, "vgademo: %s\n", message.c_str());
}

// /s: one window over the whole desktop, above every other, a picture on
// each monitor. /p: a child filling the preview's window.
Win32Placement PlacementOf(const SaverArguments& arguments) {
  Win32Placement placement;
  if (arguments.mode == SaverMode::Preview) {
    placement.parent = HandleOf(arguments.window);
  } else {
    placement.everyMonitor = true;
    placement.topmost = true;
    placement.endOnInput = true;
  }
  return placement;
}

std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; words != nullptr && i < count; ++i) args.push_back(Narrowed(words[i]));
  LocalFree(words);
  return args;
}

// The key the settings are kept under, or nullptr where it cannot be opened
// (`absent` when it does not exist: nothing was ever saved).
HKEY OpenSettings(REGSAM access, bool& absent) {
  HKEY key = nullptr;
  const LONG result = RegOpenKeyExW(HKEY_CURRENT_USER, Widened(kSaverSettingsKey).c_str(), 0, access, &key);
  absent = result == ERROR_FILE_NOT_FOUND;
  return result == ERROR_SUCCESS ? key : nullptr;
}

StoredSetting ReadSetting(HKEY key, bool absent, std::string_view name) {
  if (absent) return {};
  if (key == nullptr) return {StoredSetting::State::Unreadable, ""};
  const std::wstring valueName = Widened(std::string(name));
  DWORD type = 0, bytes = 0;
  LONG result = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &bytes);
  if (result == ERROR_FILE_NOT_FOUND) return {};
  if (result != ERROR_SUCCESS || type != REG_SZ || bytes > kLongestSettingBytes) {
    return {StoredSetting::State::Unreadable, ""};
  }
  std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  result = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes);
  if (result != ERROR_SUCCESS || type != REG_SZ) return {StoredSetting::State::Unreadable, ""};
  // A string kept without its terminating zero, or with it: the text up to the first.
  text.resize(std::min<std::size_t>(text.find(L'\0'), bytes / sizeof(wchar_t)));
  return {StoredSetting::State::Text, Narrowed(text)};
}

LoadedSettings LoadSettings() {
  bool absent = false;
  const HKEY key = OpenSettings(KEY_QUERY_VALUE, absent);
  LoadedSettings loaded = LoadSaverSettings([&](std::string_view name) { return ReadSetting(key, absent, name); });
  if (key != nullptr) RegCloseKey(key);
  return loaded;
}

bool KeepSettings(const std::vector<std::string>& values, std::string& error) {
  HKEY key = nullptr;
  LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, Widened(kSaverSettingsKey).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                nullptr, &key, nullptr);
  for (std::size_t i = 0; result == ERROR_SUCCESS && i < values.size(); ++i) {
    const std::wstring name = Widened(std::string(InfoOf(static_cast<SaverSetting>(i)).name));
    const std::wstring text = Widened(values[i]);
    result = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  if (key != nullptr) RegCloseKey(key);
  if (result != ERROR_SUCCESS) error = "the registry refused them (error " + std::to_string(result) + ")";
  return result == ERROR_SUCCESS;
}

int ShowSettings(HWND owner) {
  const LoadedSettings loaded = LoadSettings();
  SettingsDialog dialog;
  for (std::size_t i = 0; i < kSaverSettingCount; ++i) {
    const auto setting = static_cast<SaverSetting>(i);
    DialogField field{std::string(InfoOf(setting).label), loaded.values[i], {}};
    if (setting == SaverSetting::Start) {
      field.choices.push_back({std::string(kRandomStart), "Random"});
      for (int effect = 1; effect <= kEffectCount; ++effect) {
        field.choices.push_back({std::to_string(effect), std::to_string(effect) + " " +
                                                             std::string(EffectName(static_cast<Effect>(effect)))});
      }
    }
    dialog.fields.push_back(std::move(field));
  }
  dialog.notice = Shown(loaded.notice);
  dialog.check = [](std::size_t field, const std::string& value) {
    return CheckSaverSetting(static_cast<SaverSetting>(field), value);
  };
  dialog.keep = KeepSettings;
  // The desktop's settings window owns the dialog, where it names one.
  RunSettingsDialog(owner != nullptr && IsWindow(owner) ? owner : nullptr, dialog);
  return kSuccessStatus;
}

}  // namespace

int main() {
  using namespace vgademo;
  // Messages end their lines as on Linux, for whoever reads them.
  _setmode(_fileno(stderr), _O_BINARY);
  // The one thread that computes, at the precision its numbers need.
  UseExtendedPrecision();
  std::string error;
  const auto arguments = ParseSaverArguments(Arguments(), error);
  if (!arguments) {
    TellUser(Shown(error));
    return kUsageStatus;
  }
  if (arguments->mode == SaverMode::Settings) return ShowSettings(HandleOf(arguments->window));

  const LoadedSettings loaded = LoadSettings();
  if (!loaded.notice.empty()) Note(loaded.notice);
  const auto line = ParseCommandLine(SaverOptions(loaded.values), error);
  if (!line) {
    TellUser(Shown(error));
    return kUsageStatus;
  }
  // The fill rule on every monitor and in the preview.
  WindowOptions options = line->windowOptions;
  options.scale = PictureScale::Fill;
  int status = kSuccessStatus;
  const auto platform = Win32Platform::Open(options, PlacementOf(*arguments), error, status);
  if (!platform) {
    TellUser(arguments->mode == SaverMode::Preview ? "/p " + std::to_string(arguments->window) + ": " + error : error);
    return status;
  }
  const auto run = std::make_unique<Run>(*platform, *line, nullptr);
  return run->Go().status;
}
