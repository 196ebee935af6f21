// The Windows window's key messages become the PC keys the other platforms
// make of the same presses: what Windows tells apart only by the scan code's
// extended flag (the keypad and the keys beside it, the right-hand
// modifiers), its letters' upper-case characters, dead keys, and WM_CHAR's
// UTF-16. The window itself is tested under wine (tests/windows/).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/win32_keys.h"
#include "support/test_platform.h"

namespace vgademo {
namespace {

struct Message {
  Win32KeyEvent key;
  std::string_view text;  // what WM_CHAR typed after it, UTF-8
};

std::vector<KeyEntry> Translate(const std::vector<Message>& messages) {
  TypeAhead keys;
  KeyTranslator translator(keys);
  for (const Message& message : messages) {
    translator.KeyDown(Win32KeyPress(message.key));
    translator.Text(message.text);
  }
  std::vector<KeyEntry> entered;
  while (const auto key = keys.Pop()) entered.push_back(*key);
  return entered;
}

TEST(Win32Keys, MessagesBecomeThePcKeysOfTheOtherPlatforms) {
  using testing::Char;
  using testing::Extended;
  constexpr bool kExtended = true;
  const struct {
    const char* name;
    Message message;
    std::vector<KeyEntry> entered;
  } cases[] = {
      {"letter", {{0x1E, false, 'A'}, "a"}, {Char('a')}},
      {"shifted letter", {{0x1E, false, 'A', true}, "A"}, {Char('A')}},
      {"ctrl letter", {{0x1E, false, 'A', false, true}, "\x01"}, {Char(1)}},
      {"ctrl 2", {{0x03, false, '2', false, true}, ""}, {Extended(3)}},
      {"alt letter", {{0x2D, false, 'X', false, false, true}, ""}, {Extended(45)}},
      {"enter", {{0x1C, false, 13}, "\r"}, {Char(13)}},
      {"keypad enter", {{0x1C, kExtended, 13}, "\r"}, {Char(13)}},
      {"escape", {{0x01, false, 27}, "\x1b"}, {Char(27)}},
      {"shift tab", {{0x0F, false, 9, true}, ""}, {Extended(15)}},
      {"f1", {{0x3B, false, 0}, ""}, {Extended(59)}},
      {"f11", {{0x57, false, 0}, ""}, {Extended(133)}},
      {"f12", {{0x58, false, 0}, ""}, {Extended(134)}},
      {"home", {{0x47, kExtended, 0}, ""}, {Extended(71)}},
      {"delete", {{0x53, kExtended, 0}, ""}, {Extended(83)}},
      {"keypad home", {{0x47, false, 0}, ""}, {Extended(71)}},
      {"keypad digit", {{0x47, false, '7', false, false, false, true}, "7"}, {Char('7')}},
      {"keypad divide", {{0x35, kExtended, '/'}, "/"}, {Char('/')}},
      {"accented", {{0x03, false, '2'}, "\xC3\xA9"}, {Char(130)}},
      {"left shift alone", {{0x2A, false, 0, true}, ""}, {}},
      {"right ctrl alone", {{0x1D, kExtended, 0, false, true}, ""}, {}},
      {"right alt alone", {{0x38, kExtended, 0}, ""}, {}},
      {"num lock", {{0x45, kExtended, 0}, ""}, {}},
      {"left windows key", {{0x5B, kExtended, 0}, ""}, {}},
      {"unknown scan code", {{0x70, false, 0}, ""}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Translate({c.message}), c.entered) << c.name;
}

TEST(Win32Keys, ADeadKeyTypesNothingAndTheNextKeyTheComposedCharacter) {
  const Message dead{{0x1A, false, 0x8000005E}, ""};  // '^', dead: MapVirtualKey's top bit
  const Message letter{{0x12, false, 'E'}, "\xC3\xAA"};
  EXPECT_EQ(Translate({dead, letter}), std::vector<KeyEntry>{testing::Char(136)});
}

TEST(Win32Keys, Utf16UnitsBecomeUtf8AndASurrogatePairOneCharacter) {
  char16_t pending = 0;
  EXPECT_EQ(Utf16UnitText(u'a', pending), "a");
  EXPECT_EQ(Utf16UnitText(0x00EA, pending), "\xC3\xAA");
  EXPECT_EQ(Utf16UnitText(0x20AC, pending), "\xE2\x82\xAC");
  EXPECT_EQ(Utf16UnitText(0xD83D, pending), "");
  EXPECT_EQ(Utf16UnitText(0xDE00, pending), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16UnitText(0xDE00, pending), "") << "a second half without its first";
}

}  // namespace
}  // namespace vgademo
