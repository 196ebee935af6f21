#pragma once
// The screensaver's settings dialog (/c): a row for each setting, filled and
// checked by its caller, which also keeps what OK accepts. Cancel, Escape
// or the close box keeps nothing.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vgademo {

struct DialogChoice {
  std::string value;  // as kept
  std::string shown;  // in the list
};

struct DialogField {
  std::string label;
  std::string value;
  // A list to pick from; empty for a value typed in.
  std::vector<DialogChoice> choices;
};

struct SettingsDialog {
  std::vector<DialogField> fields;  // in the template's rows
  std::string notice;               // shown under the rows when it opens
  // Why field N will not take a value; nullopt when it will.
  std::function<std::optional<std::string>(std::size_t field, const std::string& value)> check;
  // Keeps the values OK accepted; false with the reason when it cannot.
  std::function<bool(const std::vector<std::string>& values, std::string& error)> keep;
};

// Runs the dialog, owned by `owner` (may be nullptr), until OK keeps the
// values or the user cancels; whether they were kept.
bool RunSettingsDialog(HWND owner, const SettingsDialog& dialog);

}  // namespace vgademo
