/*
 * Turns the strings of a browser keydown event into the usage number, symbol, flags and text that
 * the shared keyboard translation takes. The physical key's code is matched first against the
 * numbered families, whose usages are worked out by arithmetic, and then against a table of names.
 * The layout's key string counts as a character only when it is exactly one code point of UTF-8.
 * That one test decides the symbol, the Num Lock flag and the typed text, so the three agree.
 * Nothing is kept between calls.
 */
#include "platform/web/dom_keys.h"

#include <utility>

namespace vgademo {
namespace {

constexpr std::uint16_t U(KeyUsage key) { return static_cast<std::uint16_t>(key); }

// The codes that are no letter, digit, function or keypad digit key.
constexpr std::pair<std::string_view, KeyUsage> kNamedCodes[] = {
    {"Enter", KeyUsage::Enter},           {"Escape", KeyUsage::Escape},
    {"Backspace", KeyUsage::Backspace},   {"Tab", KeyUsage::Tab},
    {"Space", KeyUsage::Space},           {"Minus", KeyUsage::Minus},
    {"Equal", KeyUsage::Equals},          {"BracketLeft", KeyUsage::LeftBracket},
    {"BracketRight", KeyUsage::RightBracket}, {"Backslash", KeyUsage::Backslash},
    {"Semicolon", KeyUsage::Semicolon},   {"Quote", KeyUsage::Apostrophe},
    {"Backquote", KeyUsage::Grave},       {"Comma", KeyUsage::Comma},
    {"Period", KeyUsage::Period},         {"Slash", KeyUsage::Slash},
    {"CapsLock", KeyUsage::CapsLock},     {"PrintScreen", KeyUsage::PrintScreen},
    {"ScrollLock", KeyUsage::ScrollLock}, {"Pause", KeyUsage::Pause},
    {"Insert", KeyUsage::Insert},         {"Home", KeyUsage::Home},
    {"PageUp", KeyUsage::PageUp},         {"Delete", KeyUsage::Delete},
    {"End", KeyUsage::End},               {"PageDown", KeyUsage::PageDown},
    {"ArrowRight", KeyUsage::Right},      {"ArrowLeft", KeyUsage::Left},
    {"ArrowDown", KeyUsage::Down},        {"ArrowUp", KeyUsage::Up},
    {"NumLock", KeyUsage::NumLock},       {"NumpadDivide", KeyUsage::KeypadDivide},
    {"NumpadMultiply", KeyUsage::KeypadMultiply}, {"NumpadSubtract", KeyUsage::KeypadMinus},
    {"NumpadAdd", KeyUsage::KeypadPlus},  {"NumpadEnter", KeyUsage::KeypadEnter},
    {"NumpadDecimal", KeyUsage::KeypadPeriod}, {"IntlBackslash", KeyUsage::NonUsBackslash},
    {"ControlLeft", KeyUsage::LeftCtrl},  {"ShiftLeft", KeyUsage::LeftShift},
    {"AltLeft", KeyUsage::LeftAlt},       {"MetaLeft", KeyUsage::LeftGui},
    {"ControlRight", KeyUsage::RightCtrl}, {"ShiftRight", KeyUsage::RightShift},
    {"AltRight", KeyUsage::RightAlt},     {"MetaRight", KeyUsage::RightGui},
};

// The number after `prefix` in `code`, from 0 to `last`, or -1.
int Numbered(std::string_view code, std::string_view prefix, int last) {
  // At most two digits may follow, so the sum below cannot overflow, and "NumpadAdd" or
  // "NumpadEnter" is turned away here and left to the table of names.
  if (code.rfind(prefix, 0) != 0 || code.size() == prefix.size() || code.size() > prefix.size() + 2) return -1;
  int number = 0;
  for (const char c : code.substr(prefix.size())) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  // The size check above guarantees a first digit. "F0" gives 0, but "F05" gives -1, as does
  // "Digit12", whose 12 is above its last of 9.
  const bool leadingZero = code[prefix.size()] == '0' && code.size() > prefix.size() + 1;
  return leadingZero || number > last ? -1 : number;
}

// The one code point of `text` in UTF-8, or 0 where it holds none or more.
char32_t OnlyCodePoint(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  // The lead byte tells the length; 0x80 to 0xBF only continue a character, so they give 0. A name
  // such as "Home" starts with a one-byte character but is four bytes long, and fails the size
  // test.
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (length == 0 || text.size() != length) return 0;
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for two, three or four bytes. For
  // C3 A9, 0xC3 leaves 3, and 3 << 6 with 0x29 gives 0xE9.
  char32_t character = length == 1 ? lead : lead & (0x3F >> (length - 1));
  for (std::size_t k = 1; k < length; ++k) character = (character << 6) | (static_cast<unsigned char>(text[k]) & 0x3Fu);
  return character;
}

}  // namespace

std::uint16_t DomCodeUsage(std::string_view code) {
  if (code.size() == 4 && code.rfind("Key", 0) == 0 && code[3] >= 'A' && code[3] <= 'Z') {
    // This needs the usages of A to Z to be consecutive.
    return static_cast<std::uint16_t>(U(KeyUsage::A) + (code[3] - 'A'));
  }
  if (const int digit = Numbered(code, "Digit", 9); digit >= 0) {
    // Zero is taken by its own name, so the usages need only run on from 1 to 9: "Digit7" is
    // Digit1 + 6.
    return static_cast<std::uint16_t>(digit == 0 ? U(KeyUsage::Digit0) : U(KeyUsage::Digit1) + digit - 1);
  }
  if (const int digit = Numbered(code, "Numpad", 9); digit >= 0) {
    return static_cast<std::uint16_t>(digit == 0 ? U(KeyUsage::Keypad0) : U(KeyUsage::Keypad1) + digit - 1);
  }
  // Zero is refused here, as there is no F0. "F12" becomes F11 + 1.
  if (const int f = Numbered(code, "F", 12); f >= 1) {
    return static_cast<std::uint16_t>(f <= 10 ? U(KeyUsage::F1) + f - 1 : U(KeyUsage::F11) + f - 11);
  }
  for (const auto& [name, usage] : kNamedCodes) {
    if (name == code) return U(usage);
  }
  return 0;
}

KeyPress DomKeyPress(const DomKeyEvent& event) {
  char32_t symbol = OnlyCodePoint(event.key);
  // Only A to Z are lowered, since Shift travels in its own field; other capitals stay as the
  // layout gave them.
  if (symbol >= 'A' && symbol <= 'Z') symbol += 'a' - 'A';
  if (symbol == 0) {
    // These named keys still carry a control code. Other names, such as "Home" or "Dead", leave
    // the symbol 0, and the usage alone identifies the key.
    for (const auto& [name, code] : {std::pair<std::string_view, char32_t>{"Enter", 13}, {"Backspace", 8}, {"Tab", 9},
                                     {"Escape", kEscapeCode}}) {
      if (event.key == name) symbol = code;
    }
  }
  // The keypad types its digits only with Num Lock on; off, it gives the
  // names of the cursor keys it carries.
  const bool numLock = OnlyCodePoint(event.key) != 0;
  // Off the keypad the last flag tells only whether one character came: true for "a", false for
  // "Enter".
  return {DomCodeUsage(event.code), symbol, event.shift, event.ctrl, event.alt, numLock};
}

// The result views the caller's string, so it lasts no longer than that. Case is kept here, unlike
// in the symbol.
std::string_view DomKeyText(std::string_view key) { return OnlyCodePoint(key) != 0 ? key : std::string_view(); }

}  // namespace vgademo
