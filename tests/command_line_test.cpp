// The window's options on the command line, and how they sit with the
// headless ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/command_line.h"
#include "services/exit_status.h"
#include "sequencer/sequencer.h"

namespace vgademo {
namespace {

// Hands back both the result and the reason, so that a failed row can print why. The text behind
// the pointer is overwritten on success too, and a null pointer drops it. The third argument of
// ParseCommandLine stays at its default here, so tests that turn on the screensaver's variable
// call that function directly.
std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string* error = nullptr) {
  std::string message;
  auto line = ParseCommandLine(args, message);
  if (error) *error = message;
  return line;
}

TEST(CommandLine, NoOptionFillsTheScreenAtClassicSpeed) {
  const auto line = Parse({});
  ASSERT_TRUE(line);
  EXPECT_FALSE(line->headless);
  EXPECT_TRUE(line->windowOptions.fullScreen);
  // speed is an optional, and an empty one never equals 1.0, so this also proves that a pace is
  // set; an empty speed is what "max" gives.
  EXPECT_EQ(line->windowOptions.speed, 1.0);
  EXPECT_EQ(line->windowOptions.scale, PictureScale::Fill);
}

TEST(CommandLine, WindowAndSpeedChooseHowTheWindowRuns) {
  struct Case {
    std::vector<std::string> args;
    bool fullScreen;
    std::optional<double> speed;
    // The default lets a row that is not about the scale leave it out and still have Fill checked.
    PictureScale scale = PictureScale::Fill;
  };
  // 0.1 and 1000 are the two ends of the accepted range, each included; the refusals in the next
  // test sit just outside, at 0.09 and 1001. Both spellings of a value, attached with an equals
  // sign and as the next argument, have rows.
  const Case cases[] = {
      {{"--window"}, false, 1.0},
      {{"--speed", "2.5"}, true, 2.5},
      {{"--speed=0.1"}, true, 0.1},
      {{"--speed", "1000"}, true, 1000.0},
      {{"--speed", "max"}, true, std::nullopt},
      {{"--window", "--speed", "max", "--report", "--screenshot", "end.png"}, false, std::nullopt},
      {{"--scale", "integer"}, true, 1.0, PictureScale::Integer},
      {{"--scale=fill", "--window"}, false, 1.0, PictureScale::Fill},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto line = Parse(c.args, &error);
    // ASSERT rather than EXPECT, because the lines below dereference the result; the first refused
    // row therefore ends the test and the later rows do not run.
    ASSERT_TRUE(line) << c.args[0] << ": " << error;
    EXPECT_EQ(line->windowOptions.fullScreen, c.fullScreen) << c.args[0];
    EXPECT_EQ(line->windowOptions.speed, c.speed) << c.args[0];
    EXPECT_EQ(line->windowOptions.scale, c.scale) << c.args[0];
  }
}

TEST(CommandLine, BadWindowOptionsAreRefusedWithTheirReason) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  // The reason is only a part of the message, so one full wording is pinned and the other rows use
  // its start. The refused --headless rows carry --max-polls as well: a headless run without an
  // end has a refusal of its own, which could hide the clash meant here. "nan" has a row because
  // NaN compares false with both ends of a range, so a test for too small or too large alone would
  // let it through.
  const Case cases[] = {
      {{"--speed"}, "--speed needs a number from 0.1 to 1000"},
      {{"--speed", "0.09"}, "--speed needs"},
      {{"--speed", "1001"}, "--speed needs"},
      {{"--speed", "0"}, "--speed needs"},
      {{"--speed", "-1"}, "--speed needs"},
      {{"--speed", "nan"}, "--speed needs"},
      {{"--speed", "inf"}, "--speed needs"},
      {{"--speed", "2x"}, "--speed needs"},
      {{"--speed="}, "--speed needs"},
      {{"--speed", "MAX"}, "--speed needs"},
      {{"--window=yes"}, "--window takes no value"},
      {{"--scale"}, "--scale needs fill or integer"},
      {{"--scale", "Integer"}, "--scale needs fill or integer"},
      {{"--scale", "2"}, "--scale needs fill or integer"},
      {{"--scale="}, "--scale needs fill or integer"},
      {{"--headless", "--scale", "fill", "--max-polls", "5"}, "for the window, not --headless"},
      {{"--speed", "1", "--speed", "2"}, "given more than once"},
      {{"--headless", "--window", "--max-polls", "5"}, "for the window, not --headless"},
      {{"--headless", "--speed", "2", "--max-polls", "5"}, "for the window, not --headless"},
      {{"--window", "--max-polls", "5"}, "need --headless"},
      {{"--display", "0"}, "--display needs a monitor's number, 1 or more"},
      {{"--display", "-1"}, "--display needs a monitor's number"},
      {{"--display", "two"}, "--display needs a monitor's number"},
      {{"--display"}, "--display needs a monitor's number"},
      {{"--display", "2", "--root"}, "--display is for the program's own window"},
      {{"--display", "2", "--window-id", "0x2a00007"}, "--display is for the program's own window"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, &error)) << c.args[0];
    // The reason is checked as well as the refusal: without it a row would also pass when it was
    // refused for something else.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.args[0] << ": " << error;
  }
}

// A replay holds the keys, the clock, the start and the cycle, and its own
// end: a headless --play needs none of them and takes none; a screensaver's
// window plays it without a cycle of its own.
TEST(CommandLine, PlayTakesTheRunFromTheReplay) {
  // The first element spells out its type because a list's element type cannot be deduced from
  // bare inner braces; the second then takes the same type.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--headless", "--play", "r"},
                                               {"--play", "r", "--window-id", "0x2a00007"}}) {
    std::string error;
    const auto line = Parse(args, &error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->playPath, "r");
    // The second command line names an existing window, which otherwise brings a cycle of 30
    // seconds; with a replay the cycle has to stay empty.
    EXPECT_FALSE(line->cycleSeconds);
  }
  // Each option comes with a well-formed value, so that the clash with --play is what gets refused
  // and not the value.
  const std::vector<std::vector<std::string>> held = {
      {"--keys", "5:a"}, {"--time", "01:00:00.00"}, {"--polls-per-hundredth", "3"}, {"--start", "4"}, {"--cycle", "9"}};
  for (const auto& option : held) {
    std::vector<std::string> args = {"--headless", "--play", "r", "--max-polls", "9"};
    args.insert(args.end(), option.begin(), option.end());
    std::string error;
    EXPECT_FALSE(Parse(args, &error)) << option[0];
    // option[0] is the name without its value. It must follow "drop " directly, although
    // --max-polls is on the same command line: that one is not what the message asks to remove.
    EXPECT_NE(error.find("--play takes the keys, the clock and the effects from the replay: drop " + option[0]),
              std::string::npos)
        << error;
  }
  for (const auto& [args, reason] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--play"}, "--play needs a file name"},
           {{"--print-keys"}, "--print-keys needs --play"},
           {{"--play", "r", "--print-keys", "--report"}, "--print-keys prints and runs nothing: drop --report"}}) {
    std::string error;
    EXPECT_FALSE(Parse(args, &error));
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
}

// --root, --window-id and the screensaver's variable choose an existing
// window; its effects then move on by themselves, every 30 s unless --cycle
// says otherwise.
TEST(CommandLine, AnExistingWindowIsNamedOnTheCommandLineOrByTheScreensaver) {
  // Zero is free to stand for the root window because --window-id refuses 0, so no row can mean a
  // real window by it.
  constexpr unsigned long kRoot = 0;  // the root window, in the expectations
  // A null variable means that it is not set, and an empty one beside --root gives the same
  // result. With --root a filled variable names the window, while --window-id wins over it. With
  // --window or --headless it is not used, so even "nonsense" passes there. 6291464 is 0x600008 in
  // decimal and 44040199 is 0x2A00007, which checks that both notations reach the same id.
  const struct {
    std::vector<std::string> args;
    const char* variable;
    std::optional<unsigned long> window;  // nullopt: a window of the program's own
    std::optional<double> cycle;
    bool randomStart;  // a screensaver's window starts anywhere unless --start or --play says
  } cases[] = {
      {{}, nullptr, std::nullopt, std::nullopt, false},
      {{"--root"}, nullptr, kRoot, 30, true},
      {{"--root"}, "", kRoot, 30, true},
      {{"--root"}, "0x600008", 0x600008, 30, true},
      {{}, "0x600008", 0x600008, 30, true},
      {{"--cycle", "5"}, "6291464", 6291464, 5, true},
      {{"--window-id", "0x2A00007"}, nullptr, 0x2A00007, 30, true},
      {{"--window-id=44040199", "--cycle", "120"}, nullptr, 44040199, 120, true},
      {{"--window-id", "0x1fffffff"}, "0x600008", 0x1FFFFFFF, 30, true},  // the command line's window first
      {{"--window"}, "0x600008", std::nullopt, std::nullopt, false},
      {{"--headless", "--max-polls", "5"}, "0x600008", std::nullopt, std::nullopt, false},
      {{"--headless", "--max-polls", "5"}, "nonsense", std::nullopt, std::nullopt, false},
      {{"--screenshot-dir", "shots"}, nullptr, std::nullopt, std::nullopt, false},
      {{"--start", "random"}, nullptr, std::nullopt, std::nullopt, true},
      {{"--root", "--start", "3"}, nullptr, kRoot, 30, false},
      {{"--play", "r"}, "0x600008", 0x600008, std::nullopt, false},  // the replay's start
  };
  for (const auto& c : cases) {
    const std::string name = (c.args.empty() ? "no option" : c.args[0]) + " with " + (c.variable ? c.variable : "none");
    std::string error;
    const auto line = ParseCommandLine(c.args, error, c.variable);
    ASSERT_TRUE(line) << name << ": " << error;
    // Two levels of optional: no value here means a window of the program's own, a value without
    // an id means the root window, and a value with an id means that window.
    const auto& existing = line->windowOptions.existing;
    EXPECT_EQ(existing.has_value(), c.window.has_value()) << name;
    // The EXPECT above does not stop the test, so both sides are tested again before either is
    // dereferenced.
    if (existing && c.window) {
      EXPECT_EQ(existing->id.value_or(kRoot), *c.window) << name;
    }
    // Two optionals compare equal when both are empty, so this line covers the rows without a
    // cycle as well.
    EXPECT_EQ(line->cycleSeconds, c.cycle) << name;
    EXPECT_EQ(line->startRandom, c.randomStart) << name;
  }
  EXPECT_EQ(Parse({"--screenshot-dir", "shots"})->screenshotDir, "shots");
}

// Signs and leading spaces have rows because the C library's number parsers accept them, and would
// turn "-5" into a huge unsigned id. 0x20000000 is one above 0x1FFFFFFF, the largest id accepted
// in the test before. 4294967296 is 2 to the 32nd, which would shrink to 0 if it were cut to 32
// bits.
TEST(CommandLine, BadWindowIdsAndClashingWindowsAreRefused) {
  const struct {
    std::vector<std::string> args;
    const char* variable;
    const char* reason;
  } cases[] = {
      {{"--window-id"}, nullptr, "--window-id needs a window's X id, decimal or 0x hex"},
      {{"--window-id", ""}, nullptr, "--window-id needs"},
      {{"--window-id", "0"}, nullptr, "--window-id needs"},
      {{"--window-id", "0x"}, nullptr, "--window-id needs"},
      {{"--window-id", "0x0"}, nullptr, "--window-id needs"},
      {{"--window-id", "-5"}, nullptr, "--window-id needs"},
      {{"--window-id", "+5"}, nullptr, "--window-id needs"},
      {{"--window-id", "0x-5"}, nullptr, "--window-id needs"},
      {{"--window-id", "12abc"}, nullptr, "--window-id needs"},
      {{"--window-id", "0xfg"}, nullptr, "--window-id needs"},
      {{"--window-id", " 12"}, nullptr, "--window-id needs"},
      {{"--window-id", "0x20000000"}, nullptr, "--window-id needs"},   // above the 29 bits of an X id
      {{"--window-id", "4294967296"}, nullptr, "--window-id needs"},   // above 32 bits
      {{"--window-id", "0x100000000"}, nullptr, "--window-id needs"},
      {{"--root=yes"}, nullptr, "--root takes no value"},
      {{"--screenshot-dir", ""}, nullptr, "--screenshot-dir needs a folder name"},
      {{}, "0x", "XSCREENSAVER_WINDOW=0x is not a window's X id"},
      {{"--root"}, "window", "XSCREENSAVER_WINDOW=window is not a window's X id"},
      {{"--root", "--window-id", "5"}, nullptr, "give one of them"},
      {{"--window", "--root"}, nullptr, "give one of them"},
      {{"--window", "--window-id", "5"}, nullptr, "give one of them"},
      {{"--headless", "--root", "--max-polls", "5"}, nullptr, "for the window, not --headless"},
      {{"--headless", "--screenshot-dir", "d", "--max-polls", "5"}, nullptr, "for the window, not --headless"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseCommandLine(c.args, error, c.variable)) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.reason << ": " << error;
  }
}

TEST(CommandLine, ValuesThatStartWithTwoDashesTakeAnEqualsSignOrAPath) {
  const struct {
    std::vector<std::string> args;
    std::string screenshot;
  } cases[] = {
      {{"--screenshot=--report"}, "--report"},
      {{"--screenshot", "./--report"}, "./--report"},
      {{"--screenshot", "--unknown"}, "--unknown"},  // no option of that name: a file name
  };
  for (const auto& c : cases) {
    std::string error;
    const auto line = Parse(c.args, &error);
    ASSERT_TRUE(line) << c.args[0] << ": " << error;
    EXPECT_EQ(line->screenshotPath, c.screenshot);
    // A value that reads like an option must be used once only: "--report" is the file name here
    // and must not switch the report on too.
    EXPECT_FALSE(line->report);
  }
}

// The page's query: the same options by name, each value attached.
TEST(PageQuery, ParametersChooseTheRunAsTheirOptionsDo) {
  std::string error;
  // %3A decodes to a colon, the doubled & leaves an empty parameter that is passed over, and the
  // comma between key items needs no escape. There is no max-polls, yet this run is accepted,
  // while a bare "headless" is refused for having no end.
  const auto headless =
      ParseQuery("headless&keys=5:a,9%3Aesc&time=23%3A59%3A59.00&&polls-per-hundredth=50&start=3", error);
  ASSERT_TRUE(headless) << error;
  EXPECT_TRUE(headless->headless);
  EXPECT_EQ(headless->headlessOptions.keys,
            (std::vector<ScriptedKey>{{5, KeyEntry{'a', 0}}, {9, KeyEntry{kEscapeCode, 0}}}));
  // 23:59:59 is 82800 + 3540 + 59 = 86399 seconds, and so 8639900 hundredths.
  EXPECT_EQ(headless->headlessOptions.startHundredths, 8639900);
  EXPECT_EQ(headless->headlessOptions.pollsPerHundredth, 50u);
  EXPECT_EQ(headless->startEffect, 3);

  const auto paced = ParseQuery("speed=max&cycle=10&start=random", error);
  ASSERT_TRUE(paced) << error;
  EXPECT_FALSE(paced->headless);
  EXPECT_EQ(paced->windowOptions.speed, std::nullopt);
  EXPECT_EQ(paced->cycleSeconds, 10.0);
  EXPECT_TRUE(paced->startRandom);

  // The scale holds for the deterministic run too.
  const auto whole = ParseQuery("headless&max-polls=9&scale=integer", error);
  ASSERT_TRUE(whole) << error;
  // This is where the page differs from the command line, which refuses --scale beside --headless.
  EXPECT_EQ(whole->windowOptions.scale, PictureScale::Integer);

  const auto classic = ParseQuery("", error);
  ASSERT_TRUE(classic) << error;
  EXPECT_EQ(classic->windowOptions.speed, 1.0);
  EXPECT_EQ(classic->windowOptions.scale, PictureScale::Fill);
  EXPECT_FALSE(classic->embed);

  // The page's own parameter, beside the run's.
  const auto embedded = ParseQuery("speed=2&embed", error);
  ASSERT_TRUE(embedded) << error;
  EXPECT_TRUE(embedded->embed);
  EXPECT_EQ(embedded->windowOptions.speed, 2.0);
}

TEST(PageQuery, BadParametersAreRefusedWithTheirReason) {
  struct Case {
    const char* query;
    const char* reason;
  };
  // Messages about a run's option say "option --name", while those about the query itself say
  // "parameter 'name'". Names are matched after decoding and without dashes, so "%2D%2Dheadless"
  // is as unknown as "-headless". A plus sign decodes to a space, which is why "1:a+2:b" comes
  // back as one key item. The doubled backslashes stand for a single one: control bytes are shown
  // as \x and two hex digits.
  const Case cases[] = {
      {"speed=fast", "option --speed needs a number"},
      {"speed", "option --speed needs"},
      {"speed=2%", "malformed %-escape in parameter 'speed=2%'"},
      {"speed=%2", "malformed %-escape"},
      {"speed=%g0", "malformed %-escape"},
      {"keys&headless", "option --keys: malformed key item ''"},  // not the next parameter
      {"headless&keys=1:nokey", "unknown key name"},
      {"headless&keys=1:a+2:b&max-polls=9", "key item '1:a 2:b': unknown key name"},
      {"headless", "a headless run needs an end"},
      {"headless=yes&max-polls=5", "--headless takes no value"},
      {"headless=&max-polls=5", "--headless takes no value"},
      {"max-polls=5", "need --headless"},
      {"headless&max-polls=5&speed=2", "for the window, not --headless"},
      {"speed=1&speed=2", "given more than once"},
      {"scale=integer&scale=fill", "option --scale given more than once"},
      {"headless&max-polls=5&scale=fill&scale=fill", "option --scale given more than once"},
      {"volume%00x=1", "unknown parameter 'volume\\x00x'"},  // shown whole, never cut at the NUL
      {"headless&keys=1:%1b[2J", "'1:\\x1b[2J'"},
      {"scale=half", "option --scale needs"},
      {"headless&max-polls=5&scale=whole", "option --scale needs"},
      {"volume=11", "unknown parameter 'volume'"},
      {"=5", "unknown parameter ''"},
      {"-headless", "unknown parameter '-headless'"},
      {"%2D%2Dheadless", "unknown parameter '--headless'"},
      {"headless&max-polls=5&screenshot=a.png", "'screenshot' is not for the page"},
      {"window", "'window' is not for the page"},
      {"report", "'report' is not for the page"},
      {"help", "'help' is not for the page"},
      {"embed=yes", "parameter 'embed' takes no value"},
      {"embed&headless", "a headless run needs an end"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseQuery(c.query, error)) << c.query;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.query << ": " << error;
  }
}

std::string ReadFile(const char* path) {
  std::ifstream file(path);
  // EXPECT, since the ASSERT macros return without a value and cannot be used in a function that
  // returns a string. A file that does not open is reported here and gives an empty text, so the
  // caller's own checks are likely to fail after it.
  EXPECT_TRUE(file) << path;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The options --help lists, from its rows that start with one.
std::set<std::string> HelpOptions() {
  std::istringstream help(UsageText());
  std::set<std::string> names;
  for (std::string row; std::getline(help, row);) {
    // rfind with position 0 tests only the start of the row. In "  --speed N" the search from
    // index 2 finds the space at 9, so 7 characters are taken: "--speed". A row that ends with the
    // name has no such space; the count is then huge and substr stops at the end of the row.
    if (row.rfind("  --", 0) == 0) names.insert(row.substr(2, row.find(' ', 2) - 2));
  }
  return names;
}

// The rows of the command line reference's tables: the first cell of each
// and the rest, by the table the row is in (its header's first cell).
std::vector<std::array<std::string, 3>> ReferenceRows() {
  std::istringstream lines(ReadFile(VGADEMO_COMMAND_LINE_REFERENCE));
  std::vector<std::array<std::string, 3>> rows;
  std::string table;
  bool header = true;
  for (std::string line; std::getline(lines, line);) {
    // A line outside a table ends it, and the next line that starts with a bar is taken as a
    // header. Two tables with no other line between them would be read as one.
    if (line.rfind('|', 0) != 0) {
      header = true;
      continue;
    }
    if (line.rfind("|---", 0) == 0) continue;
    // In "| 0 | ended |" the first " |" from index 2 is at 3, so the first cell is "0" and the
    // rest is " ended |", with its space and closing bar kept.
    const std::size_t end = line.find(" |", 2);
    const std::string first = line.substr(2, end - 2);
    // The name is stored before the flag is cleared, so a header names the rows below it but is
    // not returned as a row.
    if (header) table = first;
    if (!header) rows.push_back({table, first, line.substr(end + 2)});
    header = false;
  }
  return rows;
}

// --help is made from the table of options; the command line reference
// gives each a row and names no other in its rows' first cells.
TEST(CommandLine, TheReferenceDescribesEveryOptionInHelp) {
  std::set<std::string> described;
  const std::regex option("--[a-z]+(-[a-z]+)*");
  for (const auto& [table, first, rest] : ReferenceRows()) {
    if (table != "option") continue;
    // A cell may name more than one option, so the search goes on through the whole cell. The
    // pattern takes lower-case words joined by single hyphens, which keeps "--print-keys" in one
    // piece.
    for (auto it = std::sregex_iterator(first.begin(), first.end(), option); it != std::sregex_iterator(); ++it) {
      described.insert(it->str());
    }
  }
  // Comparing whole sets catches both an option without a row and a row for an option that --help
  // does not list.
  EXPECT_EQ(described, HelpOptions());
}

// The reference's table of exit statuses has a row for each value of the
// program's table and no other.
TEST(CommandLine, TheReferenceGivesTheExitStatusesOfTheTable) {
  std::set<std::string> rows, table;
  for (const auto& [header, first, rest] : ReferenceRows()) {
    if (header == "status") rows.insert(first);
  }
  for (const ExitStatusMeaning& status : kExitStatuses) {
    // The signal entry is a base to which a number is added, and the reference writes it with
    // spaces around the plus sign; --help and the manual page each write it differently.
    table.insert(std::to_string(status.value) + (status.value == kSignalStatusBase ? " + N" : ""));
  }
  EXPECT_EQ(rows, table);
}

// Every relative link of the README and docs/ reaches a file of the tree.
TEST(CommandLine, TheReadmeAndTheDocsLinkToFilesThatExist) {
  const std::filesystem::path readme = VGADEMO_README;
  std::vector<std::filesystem::path> pages = {readme};
  for (const auto& entry : std::filesystem::directory_iterator(readme.parent_path() / "docs")) {
    if (entry.path().extension() == ".md") pages.push_back(entry.path());
  }
  // The target may not contain a colon, which leaves out web addresses, and it needs at least one
  // character before any #, which leaves out links within a page. From "](usage.md#keys)" the
  // first group is "usage.md".
  const std::regex link(R"(\]\(([^)#:]+)(#[^)]*)?\))");
  for (const std::filesystem::path& page : pages) {
    const std::string text = ReadFile(page.string().c_str());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it) {
      // A link is resolved from the folder of the page that holds it, so the same target can be
      // right in docs/ and wrong in the README.
      EXPECT_TRUE(std::filesystem::exists(page.parent_path() / (*it)[1].str())) << page << " links to " << (*it)[1];
    }
  }
  // Without this the test would still pass if docs/ held no .md file and only the README had been
  // looked at.
  EXPECT_GT(pages.size(), 1u);
}

// The window's title names the effects as the README's table does.
TEST(CommandLine, TheReadmeNamesTheEffectsAsTheTitleDoes) {
  const std::string readme = ReadFile(VGADEMO_README);
  for (int effect = 1; effect <= kEffectCount; ++effect) {
    // The closing bar makes the match cover the whole name, so a README name that only begins like
    // the title's fails. The spacing is part of the match too: padding a cell to line up the
    // column would break it.
    const std::string row = "| " + std::to_string(effect) + " | " + std::string(EffectName(static_cast<Effect>(effect))) + " |";
    EXPECT_NE(readme.find(row), std::string::npos) << row;
  }
}

// The manual page gives every option of --help an entry of its own (a .TP
// paragraph whose tag line names it) and names no option --help lacks.
TEST(CommandLine, TheManualPageHasTheOptionsOfHelp) {
  const std::string page = ReadFile(VGADEMO_MANUAL_PAGE);
  // The manual page's source writes a hyphen as a backslash and a hyphen, so "--print-keys" stands
  // there as "\-\-print\-keys". The lambda below turns the captured part back into the plain name.
  const std::regex option(R"(\\-\\-([a-z]+(\\-[a-z]+)*))");
  const auto name = [](const std::smatch& match) {
    return "--" + std::regex_replace(match[1].str(), std::regex(R"(\\-)"), "-");
  };
  std::set<std::string> entries, named;
  std::istringstream lines(page);
  bool tag = false;
  // The loop's last clause runs after the body, when line still holds the line just handled.
  // Inside the body tag therefore tells whether the line before was .TP, which makes this one the
  // tag line.
  for (std::string line; std::getline(lines, line); tag = line == ".TP") {
    std::smatch match;
    // Position 3 or 4 leaves room for a font macro such as ".B " or ".BI " before the name. An
    // option further along the tag line is a mention and not an entry, and counts only in named.
    if (tag && std::regex_search(line, match, option) && match.position(0) <= 4) entries.insert(name(match));
    for (auto it = std::sregex_iterator(line.begin(), line.end(), option); it != std::sregex_iterator(); ++it) {
      named.insert(name(*it));
    }
  }
  EXPECT_EQ(entries, HelpOptions());
  EXPECT_EQ(named, HelpOptions());
}

// The exit statuses --help gives, each with its meaning, are those of the
// manual page's EXIT STATUS section.
TEST(CommandLine, HelpAndTheManualPageGiveTheExitStatusesOfTheTable) {
  std::string help = UsageText();
  // The help breaks its text over lines, while a meaning in the table is one string. Each newline
  // becomes a single space, so a broken meaning is found only if its next line is not indented.
  std::replace(help.begin(), help.end(), '\n', ' ');
  std::set<int> table;
  for (const ExitStatusMeaning& status : kExitStatuses) {
    const std::string value = std::to_string(status.value) + (status.value == kSignalStatusBase ? "+N" : "");
    // The spaces around the value keep a short number from matching the end of a longer one, as 1
    // would in "11".
    EXPECT_NE(help.find(" " + value + " " + std::string(status.meaning)), std::string::npos) << value;
    table.insert(status.value);
  }
  const std::string page = ReadFile(VGADEMO_MANUAL_PAGE);
  // If this is the page's last section, end is npos and the length taken below runs past the text,
  // which substr cuts to what is there. The start has no such allowance, as substr throws on npos,
  // so it is asserted before use.
  const std::size_t section = page.find(".SH EXIT STATUS"), end = page.find(".SH", section + 1);
  ASSERT_NE(section, std::string::npos);
  std::istringstream lines(page.substr(section, end - section));
  std::set<int> entries;
  bool tag = false;
  for (std::string line; std::getline(lines, line); tag = line == ".TP") {
    std::smatch match;
    // The whole line must match, so other tagged paragraphs of the section are passed over. The
    // signal entry has the form ".BI 9+ N", which the macro prints without the space; only its
    // digits are captured, to compare with the base in the table.
    if (tag && std::regex_match(line, match, std::regex(R"(\.BI? (\d+)(\+ N)?)"))) entries.insert(std::stoi(match[1]));
  }
  EXPECT_EQ(entries, table);
}

}  // namespace
}  // namespace vgademo
