/*
 * Turns Windows key data into the shared translation's terms: scan codes into USB usages, key
 * events into KeyPress values, and UTF-16 units into UTF-8 text. Win32KeyPress gets its usage from
 * Win32KeyUsage, which looks in one of two tables depending on the extended flag. Utf16UnitText
 * works apart from them, and its only state is the pending unit its caller keeps between calls.
 */
#include "platform/win32/win32_keys.h"

#include <array>
#include <utility>

namespace vgademo {
namespace {

constexpr std::uint16_t U(KeyUsage key) { return static_cast<std::uint16_t>(key); }
// Takes lower-case letters only and relies on the usages running in alphabetical order: 'c' gives
// A + 2.
constexpr std::uint16_t Letter(char c) { return static_cast<std::uint16_t>(U(KeyUsage::A) + (c - 'a')); }

// The keys by their set-1 scan codes without the extended prefix, from 0x01
// (0 for codes no key here has).
constexpr std::array<std::uint16_t, 0x59> kPlainKeys = [] {
  std::array<std::uint16_t, 0x59> keys{};
  keys[0x01] = U(KeyUsage::Escape);
  // Digit 1 has scan code 0x02, so digit d sits at d + 1, up to 9 at 0x0A; 0 follows 9 on the
  // keyboard and is set apart below.
  for (int d = 1; d <= 9; ++d) keys[static_cast<std::size_t>(d + 1)] = static_cast<std::uint16_t>(U(KeyUsage::Digit1) + d - 1);
  keys[0x0B] = U(KeyUsage::Digit0);
  keys[0x0C] = U(KeyUsage::Minus);
  keys[0x0D] = U(KeyUsage::Equals);
  keys[0x0E] = U(KeyUsage::Backspace);
  keys[0x0F] = U(KeyUsage::Tab);
  const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const std::size_t starts[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r) {
    // Letters in a keyboard row have consecutive scan codes: 'e' is at index 2 of the first row,
    // so it lands at 0x10 + 2 = 0x12.
    for (std::size_t i = 0; rows[r][i] != '\0'; ++i) keys[starts[r] + i] = Letter(rows[r][i]);
  }
  keys[0x1A] = U(KeyUsage::LeftBracket);
  keys[0x1B] = U(KeyUsage::RightBracket);
  keys[0x1C] = U(KeyUsage::Enter);
  keys[0x1D] = U(KeyUsage::LeftCtrl);
  keys[0x27] = U(KeyUsage::Semicolon);
  keys[0x28] = U(KeyUsage::Apostrophe);
  keys[0x29] = U(KeyUsage::Grave);
  keys[0x2A] = U(KeyUsage::LeftShift);
  keys[0x2B] = U(KeyUsage::Backslash);
  keys[0x33] = U(KeyUsage::Comma);
  keys[0x34] = U(KeyUsage::Period);
  keys[0x35] = U(KeyUsage::Slash);
  keys[0x36] = U(KeyUsage::RightShift);
  keys[0x37] = U(KeyUsage::KeypadMultiply);
  keys[0x38] = U(KeyUsage::LeftAlt);
  keys[0x39] = U(KeyUsage::Space);
  keys[0x3A] = U(KeyUsage::CapsLock);
  for (int f = 0; f < 10; ++f) keys[static_cast<std::size_t>(0x3B + f)] = static_cast<std::uint16_t>(U(KeyUsage::F1) + f);
  keys[0x45] = U(KeyUsage::Pause);  // Windows gives Num Lock the extended flag
  keys[0x46] = U(KeyUsage::ScrollLock);
  const KeyUsage pad[] = {KeyUsage::Keypad7, KeyUsage::Keypad8,   KeyUsage::Keypad9, KeyUsage::KeypadMinus,
                          KeyUsage::Keypad4, KeyUsage::Keypad5,   KeyUsage::Keypad6, KeyUsage::KeypadPlus,
                          KeyUsage::Keypad1, KeyUsage::Keypad2,   KeyUsage::Keypad3, KeyUsage::Keypad0,
                          KeyUsage::KeypadPeriod};
  // The keypad's codes run row by row from 0x47, minus and plus closing the first two rows; the 13
  // entries end with the period at 0x53.
  for (std::size_t i = 0; i < std::size(pad); ++i) keys[0x47 + i] = U(pad[i]);
  keys[0x56] = U(KeyUsage::NonUsBackslash);
  keys[0x57] = U(KeyUsage::F11);
  keys[0x58] = U(KeyUsage::F12);
  return keys;
}();

// The keys the extended prefix tells apart from the keypad's and the left
// modifiers.
constexpr std::pair<std::uint8_t, KeyUsage> kExtendedKeys[] = {
    {0x1C, KeyUsage::KeypadEnter}, {0x1D, KeyUsage::RightCtrl}, {0x35, KeyUsage::KeypadDivide},
    {0x37, KeyUsage::PrintScreen}, {0x38, KeyUsage::RightAlt},  {0x45, KeyUsage::NumLock},
    {0x47, KeyUsage::Home},        {0x48, KeyUsage::Up},        {0x49, KeyUsage::PageUp},
    {0x4B, KeyUsage::Left},        {0x4D, KeyUsage::Right},     {0x4F, KeyUsage::End},
    {0x50, KeyUsage::Down},        {0x51, KeyUsage::PageDown},  {0x52, KeyUsage::Insert},
    {0x53, KeyUsage::Delete},      {0x5B, KeyUsage::LeftGui},   {0x5C, KeyUsage::RightGui},
};

}  // namespace

// The same scan code can mean two keys: 0x48 is Keypad8 when plain and Up when extended. Codes
// past the plain table's end at 0x58, and extended codes not listed, give 0.
std::uint16_t Win32KeyUsage(std::uint8_t scanCode, bool extended) {
  if (!extended) return scanCode < kPlainKeys.size() ? kPlainKeys[scanCode] : 0;
  for (const auto& [scan, usage] : kExtendedKeys) {
    if (scan == scanCode) return U(usage);
  }
  return 0;
}

KeyPress Win32KeyPress(const Win32KeyEvent& event) {
  // A dead key's character is the one it puts on the next; letters as the
  // translation names them, in lower case.
  char32_t symbol = event.character & 0x7FFFFFFFu;
  if (symbol >= 'A' && symbol <= 'Z') symbol += 'a' - 'A';
  return {Win32KeyUsage(event.scanCode, event.extended), symbol, event.shift, event.ctrl, event.leftAlt,
          event.numLock};
}

// Returns the UTF-8 of one complete character, or nothing while a first half waits. The caller has
// to pass the same `pending`, 0 at the start, for each unit of a stream. A second half with no
// first half waiting is dropped.
std::string Utf16UnitText(char16_t unit, char16_t& pending) {
  char32_t character = unit;
  if (unit >= 0xD800 && unit < 0xDC00) {
    pending = unit;
    return "";
  }
  if (unit >= 0xDC00 && unit < 0xE000) {
    if (pending == 0) return "";
    // Each half carries ten bits: 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    character = 0x10000 + ((static_cast<char32_t>(pending) - 0xD800) << 10) + (unit - 0xDC00);
  }
  // Cleared after an ordinary unit as well, so a first half without its second is forgotten and
  // cannot pair with a later one.
  pending = 0;
  std::string text;
  if (character < 0x80) {
    text += static_cast<char>(character);
  } else if (character < 0x800) {
    // The lead byte holds the top bits and each byte after it six more: 0xE9 becomes 0xC3 0xA9.
    text += static_cast<char>(0xC0 | (character >> 6));
    text += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    text += static_cast<char>(0xE0 | (character >> 12));
    text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    // Only a joined pair gets here, as a single unit stays below 0x10000: 0x1F600 becomes 0xF0
    // 0x9F 0x98 0x80.
    text += static_cast<char>(0xF0 | (character >> 18));
    text += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (character & 0x3F));
  }
  return text;
}

}  // namespace vgademo
