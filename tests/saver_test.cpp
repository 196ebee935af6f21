// The screensaver's arguments as the desktop passes them, and its settings
// as they are kept: read, refused, and given to the command line.
#include <gtest/gtest.h>

#include <map>

#include "app/command_line.h"
#include "app/saver_arguments.h"
#include "app/saver_settings.h"

namespace vgademo {
namespace {

// The switch may start with a slash or a dash, in upper or lower case, and the window handle may
// follow as its own argument or after a colon. No arguments at all means the settings dialog.
TEST(SaverArguments, EitherFormInEitherCase) {
  struct Case {
    std::vector<std::string> args;
    // Handle 0 stands for no handle given, which stays unambiguous because "/p 0" is refused in
    // the next test.
    SaverArguments expected;
  };
  const Case cases[] = {
      {{}, {SaverMode::Settings, 0}},
      {{"/s"}, {SaverMode::Screen, 0}},
      {{"/S"}, {SaverMode::Screen, 0}},
      {{"-s"}, {SaverMode::Screen, 0}},
      {{"/p", "1234"}, {SaverMode::Preview, 1234}},
      {{"/P:1234"}, {SaverMode::Preview, 1234}},
      {{"-p", "4294967295"}, {SaverMode::Preview, 4294967295u}},
      {{"/c"}, {SaverMode::Settings, 0}},
      {{"/c:66318"}, {SaverMode::Settings, 66318}},
      {{"-C", "7"}, {SaverMode::Settings, 7}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto parsed = ParseSaverArguments(c.args, error);
    // The first case has no arguments, so args[0] would read past the end of an empty vector.
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    // Fatal, since the next line dereferences the result; a failure here also skips the cases
    // after it.
    ASSERT_TRUE(parsed) << shown << ": " << error;
    EXPECT_EQ(*parsed, c.expected) << shown;
  }
}

// The handle must be a plain decimal number from 1 to 4294967295, so a sign, a hex prefix and
// 4294967296, one past the 32-bit range, are turned down. A bare "/p" and "/p:" get different
// messages: the first has no handle, the second an empty one.
TEST(SaverArguments, RefusesWhatTheDesktopNeverPasses) {
  struct Case {
    std::vector<std::string> args;
    // A part of the message, searched for anywhere in it.
    std::string says;
  };
  const Case cases[] = {
      {{"/p"}, "/p needs the handle"},
      {{"/p:"}, "'' is not a window handle"},
      {{"/p", "0"}, "'0' is not a window handle"},
      {{"/p", "-5"}, "'-5' is not a window handle"},
      {{"/p", "0x1f"}, "'0x1f' is not a window handle"},
      {{"/p", "4294967296"}, "'4294967296' is not a window handle"},
      {{"/p", "12", "13"}, "unexpected argument '13'"},
      {{"/s", "12"}, "unexpected argument '12'"},
      {{"/s:12"}, "unknown argument '/s:12'"},
      {{"/sx"}, "unknown argument '/sx'"},
      {{"/a"}, "unknown argument '/a'"},
      {{"s"}, "unknown argument 's'"},
      {{"/"}, "unknown argument '/'"},
      {{"--speed", "2"}, "unknown argument '--speed'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseSaverArguments(c.args, error)) << c.args[0];
    EXPECT_NE(error.find(c.says), std::string::npos) << c.args[0] << ": " << error;
    EXPECT_NE(error.find(kSaverUsage), std::string::npos) << error;
  }
}

// Settings kept as a map stands in for the registry: a name absent, a text,
// or a value that cannot be read (the wrong type, say).
LoadedSettings Load(const std::map<std::string, StoredSetting, std::less<>>& kept) {
  // The lookup by string_view needs the map's transparent std::less<>; with the default comparator
  // find would want a std::string and this would not compile.
  return LoadSaverSettings([&](std::string_view name) {
    const auto found = kept.find(name);
    return found == kept.end() ? StoredSetting{} : found->second;
  });
}

StoredSetting Text(std::string text) { return {StoredSetting::State::Text, std::move(text)}; }

TEST(SaverSettings, NeverSavedTakesTheDefaultsSilentlyAndTheyRun) {
  const LoadedSettings loaded = Load({});
  EXPECT_EQ(loaded.values, (SaverValues{"30", "1", "random"}));
  EXPECT_EQ(loaded.notice, "");
  // A default the command line refused would stop every run of the saver.
  std::string error;
  // Goes through the real option parser, so a default that falls outside the parser's limits fails
  // here.
  const auto line = ParseCommandLine(SaverOptions(loaded.values), error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(line->cycleSeconds, 30.0);
  EXPECT_EQ(line->windowOptions.speed, 1.0);
  EXPECT_TRUE(line->startRandom);
}

TEST(SaverSettings, SavedValuesRunAsTheirOptions) {
  const LoadedSettings loaded = Load({{"Cycle", Text("12.5")}, {"Speed", Text("max")}, {"Start", Text("7")}});
  EXPECT_EQ(loaded.notice, "");
  std::string error;
  const auto line = ParseCommandLine(SaverOptions(loaded.values), error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(line->cycleSeconds, 12.5);
  // "max" parses to an empty speed, not to a large number, so code reading the speed must handle
  // nullopt.
  EXPECT_EQ(line->windowOptions.speed, std::nullopt);
  EXPECT_EQ(line->startEffect, 7);
}

// Three ways to be unusable: a value that cannot be read, a number out of range, and text carrying
// a raw escape byte. The hex escape in "13\x1b[2J" ends at the bracket, which is no hex digit.
TEST(SaverSettings, UnusableValuesFallBackAndAreToldOnce) {
  const LoadedSettings loaded = Load({{"Cycle", {StoredSetting::State::Unreadable, ""}},
                                      {"Speed", Text("5000")},
                                      {"Start", Text("13\x1b[2J")}});
  // Compared with a load of nothing, so this holds whatever the defaults are.
  EXPECT_EQ(loaded.values, Load({}).values);
  // One line that names each setting, what it held, shown safely, and the default it takes.
  EXPECT_EQ(loaded.notice.find('\n'), std::string::npos);
  // The escape byte must come out as the four visible characters \x1b, as the last setting's
  // expected text below spells it.
  EXPECT_EQ(loaded.notice.find('\x1b'), std::string::npos);
  for (const char* part : {"Cycle cannot be read, so it is 30", "Speed '5000' needs a number from 0.1 to 1000",
                           "so it is 1", "Start '13\\x1b[2J' needs an effect number", "so it is random"}) {
    EXPECT_NE(loaded.notice.find(part), std::string::npos) << part << " in: " << loaded.notice;
  }
}

TEST(SaverSettings, TheDialogsChecksAreTheCommandLines) {
  struct Case {
    SaverSetting setting;
    std::string value;
    bool taken;
  };
  // Pairs on either side of a limit: cycle takes 1 and 86400 but not 0 or 86401, speed takes 0.1
  // but not 0.09. A leading space is refused, and so is "--report", which must not pass from a
  // stored value into the options.
  const Case cases[] = {
      {SaverSetting::Cycle, "1", true},       {SaverSetting::Cycle, "86400", true},
      {SaverSetting::Cycle, "0", false},      {SaverSetting::Cycle, "86401", false},
      {SaverSetting::Cycle, "", false},       {SaverSetting::Cycle, " 30", false},
      {SaverSetting::Speed, "0.1", true},     {SaverSetting::Speed, "0.09", false},
      {SaverSetting::Speed, "fast", false},   {SaverSetting::Start, "1", true},
      {SaverSetting::Start, "12", true},      {SaverSetting::Start, "0", false},
      {SaverSetting::Start, "random", true},  {SaverSetting::Start, "--report", false},
  };
  for (const Case& c : cases) {
    const auto refusal = CheckSaverSetting(c.setting, c.value);
    // The check returns a message when it refuses and nothing when it accepts, hence the negation.
    EXPECT_EQ(!refusal, c.taken) << InfoOf(c.setting).name << " '" << c.value << "'";
    if (refusal) {
      // Searching backwards from position 0 can match just at the start, so the message must begin
      // with the setting's label.
      EXPECT_EQ(refusal->rfind(InfoOf(c.setting).label, 0), 0u) << *refusal;
    }
  }
}

}  // namespace
}  // namespace vgademo
