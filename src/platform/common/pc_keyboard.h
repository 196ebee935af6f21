#pragma once
// Key presses as a PC keyboard delivers keys: a character code as the user's
// layout types it, or code 0 and the PC scan code for keys that type no
// character. The window and the page describe each press alike, so both
// translate by the same tables.
#include <cstdint>
#include <string_view>

#include "services/keyboard.h"

namespace vgademo {

// Physical keys by their USB HID usage on the keyboard page: the numbering
// SDL's scancodes follow and the browser's key codes are defined by. Only
// the keys the tables name are here.
enum class KeyUsage : std::uint16_t {
  A = 0x04, Z = 0x1D, Digit1 = 0x1E, Digit0 = 0x27,
  Enter = 0x28, Escape, Backspace, Tab, Space, Minus, Equals, LeftBracket, RightBracket, Backslash, NonUsHash,
  Semicolon, Apostrophe, Grave, Comma, Period, Slash, CapsLock,
  F1 = 0x3A, F10 = 0x43, F11, F12, PrintScreen, ScrollLock, Pause,
  Insert, Home, PageUp, Delete, End, PageDown, Right, Left, Down, Up,
  NumLock, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
  Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9, Keypad0, KeypadPeriod,
  NonUsBackslash,
  LeftCtrl = 0xE0, LeftShift, LeftAlt, LeftGui, RightCtrl, RightShift, RightAlt, RightGui,
};

// One key press or auto-repeat, as the window or the page saw it.
struct KeyPress {
  std::uint16_t usage;  // the physical key, a KeyUsage value or another usage
  // What the layout puts on the key: its unshifted character for printable
  // keys, letters in lower case; 13, 8, 9 and 27 for Enter, Backspace, Tab
  // and Escape; 0 for keys that have none.
  char32_t symbol;
  bool shift = false;
  bool ctrl = false;
  bool leftAlt = false;  // right Alt is AltGr on many layouts: what it types counts as typed
  bool numLock = false;
};

// Shift, Ctrl, Alt, the locks and the like: keys that type nothing alone.
bool IsModifierKey(std::uint16_t usage);

// The PC scan code of a physical key, 0 for a key the PC keyboard lacks.
std::uint8_t PcScanCode(std::uint16_t usage);

// The code page of the PC's character set for a Unicode character; 0 when it
// has none.
std::uint8_t PcCharacter(char32_t character);

// Keys go into `keys`, which drops keys while it is full as the type-ahead
// buffer does. A printable key's character comes from the text that follows
// its press, so that the layout, Shift and dead keys apply; keys this class
// enters itself ignore the text that follows them.
class KeyTranslator {
 public:
  explicit KeyTranslator(TypeAhead& keys) : keys_(keys) {}

  void KeyDown(const KeyPress& press);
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
