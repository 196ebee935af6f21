#pragma once
// The window's key events as the keyboard translation shared with the page
// takes them (platform/common/pc_keyboard.h).
#include <SDL.h>

#include "platform/common/pc_keyboard.h"

namespace vgademo {

KeyPress SdlKeyPress(const SDL_Keysym& key);

// Keys the host acts on, which enter nothing: Alt+Enter toggles full screen
// and window, PrintScreen writes a screenshot.
enum class HostKey : std::uint8_t { None, ToggleFullScreen, Screenshot };
HostKey HostKeyOf(const SDL_Keysym& key);

// A key press of the window into `translator`; a host key enters nothing.
void SdlKeyDown(KeyTranslator& translator, const SDL_Keysym& key);

}  // namespace vgademo
