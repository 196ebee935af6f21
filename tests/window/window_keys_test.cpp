// Real key events in the real window, through the layouts users type on: a
// key that types a character enters that character as the layout types it
// (dead keys composed, AltGr and Shift applied), keys that type none enter
// code 0 and the PC scan code, and modifiers alone and keys the PC lacks
// enter nothing. The keys are the probe's poll results, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "window/probe_setup.h"

namespace vgademo::testing {
namespace {

using Keys = std::vector<std::vector<int>>;

// The probe's "key ..." lines.
Keys Entered(const std::string& out) {
  Keys keys;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string tag;
    words >> tag;
    if (tag != "key") continue;
    std::vector<int> codes;
    for (int code = 0; words >> code;) codes.push_back(code);
    keys.push_back(codes);
  }
  return keys;
}

// The keys a run entered up to and including the Escape that ended it.
Keys TypeAndEscape(WindowRun& run, const std::vector<std::string>& keys) {
  std::vector<std::string> all = keys;
  all.push_back("Escape");
  run.demo->Press(all);
  EXPECT_EQ(run.demo->Wait(), 0) << run.demo->err();
  Keys entered = Entered(run.demo->out());
  EXPECT_FALSE(entered.empty());
  if (!entered.empty()) {
    EXPECT_EQ(entered.back(), std::vector<int>{27});
    entered.pop_back();
  }
  return entered;
}

// X keycodes name physical keys, the same under every layout (a US board's
// legends in the comments); xdotool sends a number of two or more digits as
// that keycode (a single digit names the digit's key).
struct LayoutCase {
  const char* name;
  const char* layout;
  std::vector<std::string> keys;
  Keys entered;
  std::vector<std::string> assignments;
};

TEST(WindowKeys, EachLayoutTypesItsOwnCharacters) {
  const LayoutCase cases[] = {
      {"us",
       "us",
       {"38", "shift+38", "29", "ctrl+38", "alt+53", "67", "113", "119",  // a, A, y, Ctrl+A, Alt+X, F1, Left, Delete
        "83", "77", "83", "77",                                           // keypad 4 without and with Num Lock
        "50", "37", "64", "133", "66", "66",  // Shift, Ctrl, Alt, Super alone; Caps Lock on and off
        "107", "127", "135", "93"},           // Print, Pause, Menu, a keycode with no symbol
       {{97}, {65}, {121}, {1}, {0, 45}, {0, 59}, {0, 75}, {0, 83}, {0, 75}, {52}},
       {}},
      {"de",
       "de",
       {"29", "52", "47", "48", "20", "shift+48", "shift+11",  // z, y, o umlaut, a umlaut, sharp s, A umlaut, "
        "ISO_Level3_Shift+24", "108",                          // AltGr+Q types @; AltGr alone
        "49", "26", "49", "65", "21", "26",                    // dead ^ then e, dead ^ then space, dead acute then e
        "ctrl+29", "alt+29", "67",                             // Ctrl+Z, Alt on the key right of T, F1
        "49"},                                                 // a dead key does not swallow the Escape after it
       {{122}, {121}, {148}, {132}, {225}, {142}, {34}, {64}, {136}, {94}, {130}, {26}, {0, 21}, {0, 59}},
       {}},
      {"de in the C locale",
       "de",
       {"49", "26", "21", "65", "47"},
       {{136}, {39}, {148}},
       {"LANG=C", "LC_ALL=C"}},
      {"fr",
       "fr",
       {"24", "47", "10", "11", "16", "shift+10",  // a, m, &, e acute, e grave, 1
        "34", "26", "34", "24", "shift+34", "26",  // dead ^ then e and a, dead diaeresis then e
        "58", "94", "ISO_Level3_Shift+19",         // comma, <, AltGr+0 types @
        "ctrl+24", "alt+24", "111"},               // Ctrl+A, Alt on the key left of W, Up
       {{97}, {109}, {38}, {130}, {138}, {49}, {136}, {131}, {137}, {44}, {60}, {64}, {1}, {0, 16}, {0, 72}},
       {}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    WindowRun run({"--window", "--speed", "max"}, ProbeSetup(c.layout, c.assignments));
    ASSERT_TRUE(run.up()) << run.why();
    EXPECT_EQ(TypeAndEscape(run, c.keys), c.entered);
  }
}

TEST(WindowKeys, ALayoutChosenWhileRunningTakesEffectAtOnce) {
  WindowRun run({"--window", "--speed", "max"}, ProbeSetup());
  ASSERT_TRUE(run.up()) << run.why();
  run.demo->Press({"29"});
  ASSERT_TRUE(run.SetLayout("de"));
  run.demo->Press({"29", "49", "26"});
  ASSERT_TRUE(run.SetLayout("fr"));
  EXPECT_EQ(TypeAndEscape(run, {"24", "11"}), (Keys{{121}, {122}, {136}, {97}, {130}}));
}

TEST(WindowKeys, AHeldKeyRepeatsAndAHeldModifierEntersNothing) {
  WindowRun run({"--window", "--speed", "max"}, ProbeSetup("de"));
  ASSERT_TRUE(run.up()) << run.why();
  // Past the server's auto-repeat delay of 660 ms: some 13 repeats at 25 a second.
  run.demo->Xdotool({"keydown", "Shift_L", "sleep", "1.2", "keyup", "Shift_L"});
  run.demo->Xdotool({"keydown", "ISO_Level3_Shift", "sleep", "1.2", "keyup", "ISO_Level3_Shift"});
  run.demo->Xdotool({"keydown", "29", "sleep", "1.2", "keyup", "29"});
  run.demo->Xdotool({"keydown", "67", "sleep", "1.2", "keyup", "67"});
  const Keys entered = TypeAndEscape(run, {});
  const auto z = std::count(entered.begin(), entered.end(), std::vector<int>{122});
  const auto f1 = std::count(entered.begin(), entered.end(), std::vector<int>{0, 59});
  EXPECT_GE(z, 5);
  EXPECT_GE(f1, 5);
  EXPECT_EQ(static_cast<std::size_t>(z + f1), entered.size()) << "the modifiers entered keys";
  // The letter's repeats all come before the function key's.
  EXPECT_TRUE(std::is_partitioned(entered.begin(), entered.end(), [](const auto& key) { return key.size() == 1; }));
}

}  // namespace
}  // namespace vgademo::testing
