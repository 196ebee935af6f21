#pragma once
// What the desktop asks of the screensaver program, vgademo.scr: run over the
// whole screen, draw a preview in a window of its own, or show the settings.
// Plain text in, so the tests check it on any machine.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vgademo {

enum class SaverMode : std::uint8_t {
  Screen,    // /s: every monitor, until the user moves
  Preview,   // /p HWND: inside the given window, at its size, while it lasts
  Settings,  // /c, /c:HWND or nothing: the settings dialog
};

struct SaverArguments {
  SaverMode mode = SaverMode::Settings;
  // The window handle, as the desktop writes it: /p's window to draw in,
  // /c's owner of the dialog; 0 for none.
  std::uint32_t window = 0;
  friend bool operator==(const SaverArguments&, const SaverArguments&) = default;
};

// The arguments in either form, `/p 1234` or `/p:1234`, `/` or `-`, upper or
// lower case; none at all is /c. nullopt with the reason for anything else.
std::optional<SaverArguments> ParseSaverArguments(const std::vector<std::string>& args, std::string& error);

// How the screensaver is run, for the message that refuses its arguments.
inline constexpr const char* kSaverUsage = "vgademo.scr /s | /p HWND | /c[:HWND]";

}  // namespace vgademo
