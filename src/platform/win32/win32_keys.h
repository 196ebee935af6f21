#pragma once
// The Windows window's key messages as the keyboard translation shared with
// the other platforms takes them (platform/common/pc_keyboard.h). Nothing
// here needs Windows, so the native tests check it too.
#include <cstdint>
#include <string>

#include "platform/common/pc_keyboard.h"

namespace vgademo {

// A WM_KEYDOWN's fields: the set-1 scan code and extended flag of its
// lParam, the character the layout puts on the key unshifted
// (MapVirtualKey's, letters in upper case, a dead key's with its top bit
// set), and the keys held as GetKeyState reads them; AltGr, which Windows
// gives as right Alt with a left Ctrl of its own, counts as no Ctrl.
struct Win32KeyEvent {
  std::uint8_t scanCode;
  bool extended;
  std::uint32_t character;
  bool shift = false;
  bool ctrl = false;
  bool leftAlt = false;
  bool numLock = false;
};

// The USB usage of a physical key by its scan code, 0 where it has none here.
std::uint16_t Win32KeyUsage(std::uint8_t scanCode, bool extended);

KeyPress Win32KeyPress(const Win32KeyEvent& event);

// UTF-16 code units of WM_CHAR as UTF-8: a surrogate pair's first half waits
// in `pending` for its second.
std::string Utf16UnitText(char16_t unit, char16_t& pending);

}  // namespace vgademo
