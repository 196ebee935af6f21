#pragma once
// The browser's keydown events as the keyboard translation shared with the
// window takes them (platform/common/pc_keyboard.h). Nothing here needs a
// browser, so the native tests check it too.
#include <cstdint>
#include <string_view>

#include "platform/common/pc_keyboard.h"

namespace vgademo {

// A keydown event's fields: `code` names the physical key ("KeyA",
// "ArrowUp", "Numpad7"), `key` what the layout gives ("a", "A", "Home",
// "Dead", "Enter").
struct DomKeyEvent {
  std::string_view code;
  std::string_view key;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The USB usage of a physical key by its code, 0 for a code with none here.
std::uint16_t DomCodeUsage(std::string_view code);

KeyPress DomKeyPress(const DomKeyEvent& event);

// The text the key typed: `key` where it is one character, else empty.
std::string_view DomKeyText(std::string_view key);

}  // namespace vgademo
