#pragma once
// The window's key and text events as a PC keyboard delivers keys: a
// character code as the user's layout types it, or code 0 and the PC scan
// code for keys that type no character.
#include <SDL.h>

#include <cstdint>
#include <string_view>

#include "services/keyboard.h"

namespace vgademo {

// Shift, Ctrl, Alt, the locks and the like: keys that type nothing alone.
bool IsModifierKey(SDL_Scancode scancode);

// Keys the host acts on, which enter nothing: Alt+Enter toggles full screen
// and window, PrintScreen writes a screenshot.
enum class HostKey : std::uint8_t { None, ToggleFullScreen, Screenshot };
HostKey HostKeyOf(const SDL_Keysym& key);

// The PC scan code of a physical key, 0 for a key the PC keyboard lacks.
std::uint8_t PcScanCode(SDL_Scancode scancode);

// The code page of the PC's character set for a Unicode character; 0 when it
// has none.
std::uint8_t PcCharacter(char32_t character);

// Keys go into `keys`, which drops keys while it is full as the type-ahead
// buffer does. A printable key's character comes from the text event that
// follows its key event, so that the layout, Shift and dead keys apply;
// keys this class enters itself ignore the text that follows them.
class KeyTranslator {
 public:
  explicit KeyTranslator(TypeAhead& keys) : keys_(keys) {}

  // A key press or one of its auto-repeats.
  void KeyDown(const SDL_Keysym& key);
  // What the layout typed, UTF-8.
  void Text(std::string_view utf8);

  // Whether an Escape has gone into `keys` since the last ForgetEscape.
  bool escapeEntered() const { return escapeEntered_; }
  void ForgetEscape() { escapeEntered_ = false; }

 private:
  void Enter(std::uint8_t character, std::uint8_t scan);

  TypeAhead& keys_;
  bool textFollows_ = false;
  bool escapeEntered_ = false;
};

}  // namespace vgademo
