// The page's keydown events become the PC keys the window makes of the same
// presses (window_test.cpp has the window's side of each case).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/dom_keys.h"
#include "support/test_platform.h"

namespace vgademo {
namespace {

// One row of the table below: a single keydown and what must be waiting in the type-ahead buffer
// after it.
struct PageKeyCase {
  const char* name;
  DomKeyEvent event;
  // Empty where the press must enter nothing, as for a lone Shift or a dead key.
  std::vector<KeyEntry> entered;
};

// Feeds the events through one translator into one buffer, then empties the buffer into a list.
// Nothing is popped before the last event, so a long run of events can fill the buffer.
std::vector<KeyEntry> Translate(const std::vector<DomKeyEvent>& events) {
  TypeAhead keys;
  KeyTranslator translator(keys);
  for (const DomKeyEvent& event : events) {
    // Both calls are made for every event, yet a press may enter one key at most: Ctrl+A must give
    // 1 from the key and no 'a' from its text.
    translator.KeyDown(DomKeyPress(event));
    translator.Text(DomKeyText(event.key));
  }
  std::vector<KeyEntry> entered;
  while (const auto key = keys.Pop()) entered.push_back(*key);
  return entered;
}

TEST(PageKeys, EventsBecomeThePcKeysOfTheWindow) {
  using testing::Char;
  using testing::Extended;
  // The flags after code and key are shift, ctrl and alt, false when left out. Characters above
  // 127 arrive as UTF-8 and are expected as code page 437 bytes: C3 A9 is e acute, 130 there,
  // while the euro sign has no place in that page and enters nothing.
  const PageKeyCase cases[] = {
      {"letter", {"KeyA", "a"}, {Char('a')}},
      {"shifted letter", {"KeyA", "A", true}, {Char('A')}},
      {"shifted digit", {"Digit1", "!", true}, {Char('!')}},
      {"layout letter", {"KeyQ", "a"}, {Char('a')}},
      {"ctrl letter", {"KeyA", "a", false, true}, {Char(1)}},
      {"ctrl shift letter", {"KeyA", "A", true, true}, {Char(1)}},
      {"ctrl layout letter", {"KeyQ", "a", false, true}, {Char(1)}},
      {"ctrl digit types nothing", {"Digit1", "1", false, true}, {}},
      {"ctrl 2", {"Digit2", "2", false, true}, {Extended(3)}},
      {"ctrl shift 2", {"Digit2", "@", true, true}, {Extended(3)}},
      {"ctrl shift 6", {"Digit6", "^", true, true}, {Char(30)}},
      {"ctrl bracket", {"BracketLeft", "[", false, true}, {Char(27)}},
      {"ctrl enter", {"Enter", "Enter", false, true}, {Char(10)}},
      {"enter", {"Enter", "Enter"}, {Char(13)}},
      {"keypad enter", {"NumpadEnter", "Enter"}, {Char(13)}},
      {"backspace", {"Backspace", "Backspace"}, {Char(8)}},
      {"space", {"Space", " "}, {Char(' ')}},
      {"tab", {"Tab", "Tab"}, {Char(9)}},
      {"shift tab", {"Tab", "Tab", true}, {Extended(15)}},
      {"escape", {"Escape", "Escape"}, {Char(27)}},
      {"f1", {"F1", "F1"}, {Extended(59)}},
      {"f10", {"F10", "F10"}, {Extended(68)}},
      {"f12", {"F12", "F12"}, {Extended(134)}},
      {"shifted f1 keeps its code", {"F1", "F1", true}, {Extended(59)}},
      {"up", {"ArrowUp", "ArrowUp"}, {Extended(72)}},
      {"delete", {"Delete", "Delete"}, {Extended(83)}},
      {"page down", {"PageDown", "PageDown"}, {Extended(81)}},
      {"keypad home", {"Numpad7", "Home"}, {Extended(71)}},
      {"keypad digit", {"Numpad7", "7"}, {Char('7')}},
      {"keypad centre", {"Numpad5", "Clear"}, {}},
      {"alt letter", {"KeyX", "x", false, false, true}, {Extended(45)}},
      {"altgr types", {"KeyQ", "@"}, {Char('@')}},
      {"accented", {"Digit2", "\xC3\xA9"}, {Char(130)}},
      {"no pc character", {"KeyE", "\xE2\x82\xAC"}, {}},
      {"shift alone", {"ShiftLeft", "Shift", true}, {}},
      {"altgr alone", {"AltRight", "AltGraph"}, {}},
      {"caps lock", {"CapsLock", "CapsLock"}, {}},
      {"dead key", {"BracketLeft", "Dead"}, {}},
      {"print screen", {"PrintScreen", "PrintScreen"}, {}},
      {"unknown code", {"Lang1", "HangulMode"}, {}},
      {"two characters", {"KeyA", "ab"}, {}},
  };
  // Each case gets its own translator and buffer, so no state passes from one row to the next.
  for (const PageKeyCase& c : cases) EXPECT_EQ(Translate({c.event}), c.entered) << c.name;
}

TEST(PageKeys, CodesNameTheirUsages) {
  struct Case {
    const char* code;
    KeyUsage usage;
  };
  // Both 0 and 1 are checked because USB HID usages place the digit 0 after 9, not before 1.
  for (const Case& c : {Case{"KeyZ", KeyUsage::Z}, Case{"Digit0", KeyUsage::Digit0}, Case{"Digit1", KeyUsage::Digit1},
                        Case{"Numpad0", KeyUsage::Keypad0}, Case{"Numpad9", KeyUsage::Keypad9},
                        Case{"F11", KeyUsage::F11}, Case{"IntlBackslash", KeyUsage::NonUsBackslash}}) {
    EXPECT_EQ(DomCodeUsage(c.code), static_cast<std::uint16_t>(c.usage)) << c.code;
  }
  // Near misses of the accepted patterns: a bare prefix, a small letter, a character too many, a
  // number out of range, a leading zero. Each must give 0, which stands for no usage.
  for (const char* none : {"", "Key", "Keya", "KeyAA", "Digit", "Digit10", "Digit01", "F0", "F13", "F012", "Fn"}) {
    EXPECT_EQ(DomCodeUsage(none), 0) << none;
  }
}

TEST(PageKeys, ADeadKeyThenALetterTypesTheComposedCharacterAndAFullBufferDrops) {
  // The dead key enters nothing itself; the next event's text already holds the composed e
  // circumflex, 136 in code page 437.
  const std::vector<KeyEntry> composed = Translate({{"BracketLeft", "Dead"}, {"KeyE", "\xC3\xAA"}});
  EXPECT_EQ(composed, (std::vector<KeyEntry>{testing::Char(136)}));

  std::vector<DomKeyEvent> thousand(1000, DomKeyEvent{"KeyA", "a"});
  // Equal lists mean exactly kCapacity entries stayed and the other presses were dropped.
  EXPECT_EQ(Translate(thousand), std::vector<KeyEntry>(TypeAhead::kCapacity, testing::Char('a')));
}

}  // namespace
}  // namespace vgademo
