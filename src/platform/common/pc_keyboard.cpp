/*
 * Turns key presses and the text that follows them into type-ahead entries. KeyDown sorts each
 * press: keys with a fixed result go in at once through Enter, while printable keys only raise
 * textFollows_ and leave the entry to Text, which decodes the UTF-8 and maps it with PcCharacter.
 * The host must therefore report a press before its text. An entry carries either a character or a
 * scan code, with 0 in the other field.
 */
#include "platform/common/pc_keyboard.h"

#include <array>
#include <utility>

namespace vgademo {
namespace {

constexpr std::uint8_t kEnter = 13, kBackspace = 8, kTab = 9;

constexpr std::uint16_t U(KeyUsage key) { return static_cast<std::uint16_t>(key); }
constexpr std::uint16_t Letter(char c) { return static_cast<std::uint16_t>(U(KeyUsage::A) + (c - 'a')); }
// The usages run from 1 to 9 and then 0, so 0 needs its own case: Digit(3) is 0x1E + 2 = 0x20.
constexpr std::uint16_t Digit(int d) { return static_cast<std::uint16_t>(d == 0 ? U(KeyUsage::Digit0) : U(KeyUsage::Digit1) + d - 1); }
constexpr std::uint16_t Function(int n) {
  return static_cast<std::uint16_t>(n <= 10 ? U(KeyUsage::F1) + n - 1 : U(KeyUsage::F11) + n - 11);
}

// Physical keys by their set-1 scan codes, as the BIOS reports them.
constexpr std::pair<std::uint16_t, std::uint8_t> kScanCodes[] = {
    {U(KeyUsage::Escape), 1}, {Digit(1), 2}, {Digit(2), 3}, {Digit(3), 4}, {Digit(4), 5}, {Digit(5), 6},
    {Digit(6), 7}, {Digit(7), 8}, {Digit(8), 9}, {Digit(9), 10}, {Digit(0), 11}, {U(KeyUsage::Minus), 12},
    {U(KeyUsage::Equals), 13}, {U(KeyUsage::Backspace), 14}, {U(KeyUsage::Tab), 15},
    {Letter('q'), 16}, {Letter('w'), 17}, {Letter('e'), 18}, {Letter('r'), 19}, {Letter('t'), 20},
    {Letter('y'), 21}, {Letter('u'), 22}, {Letter('i'), 23}, {Letter('o'), 24}, {Letter('p'), 25},
    {U(KeyUsage::LeftBracket), 26}, {U(KeyUsage::RightBracket), 27}, {U(KeyUsage::Enter), 28},
    {Letter('a'), 30}, {Letter('s'), 31}, {Letter('d'), 32}, {Letter('f'), 33}, {Letter('g'), 34},
    {Letter('h'), 35}, {Letter('j'), 36}, {Letter('k'), 37}, {Letter('l'), 38},
    {U(KeyUsage::Semicolon), 39}, {U(KeyUsage::Apostrophe), 40}, {U(KeyUsage::Grave), 41},
    {U(KeyUsage::Backslash), 43}, {U(KeyUsage::NonUsHash), 43},
    {Letter('z'), 44}, {Letter('x'), 45}, {Letter('c'), 46}, {Letter('v'), 47}, {Letter('b'), 48},
    {Letter('n'), 49}, {Letter('m'), 50}, {U(KeyUsage::Comma), 51}, {U(KeyUsage::Period), 52},
    {U(KeyUsage::Slash), 53}, {U(KeyUsage::KeypadMultiply), 55}, {U(KeyUsage::Space), 57},
    {Function(1), 59}, {Function(2), 60}, {Function(3), 61}, {Function(4), 62}, {Function(5), 63},
    {Function(6), 64}, {Function(7), 65}, {Function(8), 66}, {Function(9), 67}, {Function(10), 68},
    {U(KeyUsage::Home), 71}, {U(KeyUsage::Up), 72}, {U(KeyUsage::PageUp), 73}, {U(KeyUsage::KeypadMinus), 74},
    {U(KeyUsage::Left), 75}, {U(KeyUsage::Right), 77}, {U(KeyUsage::KeypadPlus), 78}, {U(KeyUsage::End), 79},
    {U(KeyUsage::Down), 80}, {U(KeyUsage::PageDown), 81}, {U(KeyUsage::Insert), 82}, {U(KeyUsage::Delete), 83},
    {U(KeyUsage::NonUsBackslash), 86}, {Function(11), 133}, {Function(12), 134},
    {U(KeyUsage::KeypadEnter), 28}, {U(KeyUsage::KeypadDivide), 53},
};

// Keys that type no character: function, cursor and editing keys.
constexpr std::uint16_t kNoCharacterKeys[] = {
    Function(1), Function(2), Function(3), Function(4), Function(5), Function(6), Function(7), Function(8),
    Function(9), Function(10), Function(11), Function(12), U(KeyUsage::Home), U(KeyUsage::Up),
    U(KeyUsage::PageUp), U(KeyUsage::Left), U(KeyUsage::Right), U(KeyUsage::End), U(KeyUsage::Down),
    U(KeyUsage::PageDown), U(KeyUsage::Insert), U(KeyUsage::Delete),
};

// The keypad's digits with Num Lock off: the cursor and editing keys they
// carry (the 5 carries none).
constexpr std::pair<std::uint16_t, std::uint8_t> kKeypadNavigation[] = {
    {U(KeyUsage::Keypad7), 71}, {U(KeyUsage::Keypad8), 72}, {U(KeyUsage::Keypad9), 73},
    {U(KeyUsage::Keypad4), 75}, {U(KeyUsage::Keypad5), 0},  {U(KeyUsage::Keypad6), 77},
    {U(KeyUsage::Keypad1), 79}, {U(KeyUsage::Keypad2), 80}, {U(KeyUsage::Keypad3), 81},
    {U(KeyUsage::Keypad0), 82}, {U(KeyUsage::KeypadPeriod), 83},
};

// Code points of the PC character set from 128 up; box drawing (176..223)
// is typed by no layout and left out.
constexpr std::array<char32_t, 48> kPcHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
};
// Codes 224 to 255, after the gap for box drawing. A character's position is its code less 224, so
// the order matters.
constexpr std::array<char32_t, 32> kPcTop = {
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9,
    0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321,
    0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Ctrl with a key: the control code the PC types, or -1 for none. Letters
// follow the layout; the rest are the PC's fixed combinations, by the key's
// own symbol or the one Shift gives it on a US layout (the page sees only
// the latter).
int ControlCode(const KeyPress& press) {
  const char32_t symbol = press.symbol;
  // The letter's place in the alphabet is its code: 'c' gives 3.
  if (symbol >= 'a' && symbol <= 'z') return static_cast<int>(symbol - 'a' + 1);
  // Told apart by usage, so it gives 10 whatever symbol the host reports for it.
  if (press.usage == U(KeyUsage::KeypadEnter)) return 10;
  switch (symbol) {
    case '[': return 27;
    case '\\': return 28;
    case ']': return 29;
    case '6':
    case '^': return 30;
    case '-':
    case '_': return 31;
    case kEnter: return 10;
    case kBackspace: return 127;
    case ' ': return ' ';
    default: return -1;
  }
}

}  // namespace

bool IsModifierKey(std::uint16_t usage) {
  return (usage >= U(KeyUsage::LeftCtrl) && usage <= U(KeyUsage::RightGui)) || usage == U(KeyUsage::CapsLock) ||
         usage == U(KeyUsage::NumLock) || usage == U(KeyUsage::ScrollLock);
}

// A linear search in which several usages may share a code: both Enter keys give 28.
std::uint8_t PcScanCode(std::uint16_t usage) {
  for (const auto& [key, scan] : kScanCodes) {
    if (key == usage) return scan;
  }
  return 0;
}

// ASCII maps to itself, and the rest is found by its position in the two tables: U+00E9 is entry 2
// of kPcHigh and gives 130, U+00DF is entry 1 of kPcTop and gives 225. Control characters and 127
// give 0, which Text takes as nothing to enter.
std::uint8_t PcCharacter(char32_t character) {
  if (character >= 32 && character < 127) return static_cast<std::uint8_t>(character);
  for (std::size_t i = 0; i < kPcHigh.size(); ++i) {
    if (kPcHigh[i] == character) return static_cast<std::uint8_t>(128 + i);
  }
  for (std::size_t i = 0; i < kPcTop.size(); ++i) {
    if (kPcTop[i] == character) return static_cast<std::uint8_t>(224 + i);
  }
  return 0;
}

void KeyTranslator::Enter(std::uint8_t character, std::uint8_t scan) {
  // The flag follows only an Escape that found room. A dropped one reaches no poll, so it must not
  // make LiveKeys::EscapeWaiting true.
  if (keys_.Push(KeyEntry{character, scan}) && character == kEscapeCode) escapeEntered_ = true;
}

void KeyTranslator::KeyDown(const KeyPress& press) {
  // Cleared before any return, so text after a key that is handled here is ignored; only the two
  // printable cases below raise it again.
  textFollows_ = false;
  const std::uint16_t code = press.usage;
  if (IsModifierKey(code)) return;
  const bool ctrl = press.ctrl, alt = press.leftAlt;

  // Tested before Alt and Ctrl, so these keys give the same entry with or without them: Ctrl+F1 is
  // 59, as F1 is.
  for (const std::uint16_t plain : kNoCharacterKeys) {
    if (plain == code) return Enter(0, PcScanCode(code));
  }
  for (const auto& [pad, scan] : kKeypadNavigation) {
    if (pad != code) continue;
    // With Ctrl or Alt held the pad acts as if Num Lock were off. Keypad 8 then enters 72, the
    // code of Up, and keypad 5 enters nothing.
    if (press.numLock && !ctrl && !alt) {
      textFollows_ = true;  // a digit or the point, typed as text
    } else if (scan != 0) {
      Enter(0, scan);
    }
    return;
  }
  // Alt goes before Ctrl, so with both held the press counts as Alt. Alt+Q enters scan code 16
  // without a character, and a key missing from kScanCodes enters nothing.
  if (alt) {
    if (const std::uint8_t scan = PcScanCode(code); scan != 0) Enter(0, scan);
    return;
  }
  if (ctrl) {
    // Ctrl+2 (Ctrl+@) types NUL, delivered as a key without a character.
    if (press.symbol == '2' || press.symbol == '@') return Enter(0, 3);
    // ControlCode has no case for Escape and would return -1, losing the key.
    if (press.symbol == kEscapeCode) return Enter(kEscapeCode, 0);
    // The code goes in here and textFollows_ stays false, so any text the host sends for the same
    // press does not enter it twice.
    if (const int control = ControlCode(press); control >= 0) Enter(static_cast<std::uint8_t>(control), 0);
    return;
  }
  if (code == U(KeyUsage::KeypadEnter)) return Enter(kEnter, 0);
  switch (press.symbol) {
    case kEscapeCode: return Enter(kEscapeCode, 0);
    case kEnter: return Enter(kEnter, 0);
    case kBackspace: return Enter(kBackspace, 0);
    // Shift+Tab has no character of its own and is delivered as Tab's scan code.
    case kTab: return press.shift ? Enter(0, 15) : Enter(kTab, 0);
    default: break;
  }
  // A printable key: its character, if the layout types one, is the text
  // that follows. Keys that type nothing enter nothing.
  textFollows_ = true;
}

// Enters each character of the text separately, so one press can yield several entries; characters
// that the PC set lacks are skipped.
void KeyTranslator::Text(std::string_view utf8) {
  if (!textFollows_) return;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells the sequence's length, and the mask keeps its payload: 5 bits for two
    // bytes, 4 for three, 3 for four. The bytes C3 A9 give 3, then 3 << 6 | 0x29 = 0xE9, entered
    // as 130.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t character = length == 1 ? lead : lead & (0x3F >> (length - 1));
    // The bound on i + k stops a sequence cut off at the end of the text from reading past it.
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k) {
      character = (character << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    }
    i += length;
    if (const std::uint8_t pc = PcCharacter(character); pc != 0) Enter(pc, 0);
  }
}

}  // namespace vgademo
