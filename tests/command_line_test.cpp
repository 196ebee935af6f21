// The window's options on the command line, and how they sit with the
// headless ones.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/command_line.h"

namespace vgademo {
namespace {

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
  EXPECT_EQ(line->windowOptions.speed, 1.0);
  EXPECT_EQ(line->windowOptions.scale, PictureScale::Fill);
}

TEST(CommandLine, WindowAndSpeedChooseHowTheWindowRuns) {
  struct Case {
    std::vector<std::string> args;
    bool fullScreen;
    std::optional<double> speed;
    PictureScale scale = PictureScale::Fill;
  };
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
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.args, &error)) << c.args[0];
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.args[0] << ": " << error;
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
    EXPECT_FALSE(line->report);
  }
}

std::string ReadFile(const char* path) {
  std::ifstream file(path);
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
    if (row.rfind("  --", 0) == 0) names.insert(row.substr(2, row.find(' ', 2) - 2));
  }
  return names;
}

// --help is made from the table of options; the README must describe each.
TEST(CommandLine, TheReadmeDescribesEveryOptionInHelp) {
  const std::string readme = ReadFile(VGADEMO_README);
  const std::set<std::string> options = HelpOptions();
  for (const std::string& name : options) EXPECT_NE(readme.find("`" + name), std::string::npos) << name;
  EXPECT_FALSE(options.empty());
}

// The manual page gives every option of --help an entry of its own (a .TP
// paragraph whose tag line names it) and names no option --help lacks.
TEST(CommandLine, TheManualPageHasTheOptionsOfHelp) {
  const std::string page = ReadFile(VGADEMO_MANUAL_PAGE);
  const std::regex option(R"(\\-\\-([a-z]+(\\-[a-z]+)*))");
  const auto name = [](const std::smatch& match) {
    return "--" + std::regex_replace(match[1].str(), std::regex(R"(\\-)"), "-");
  };
  std::set<std::string> entries, named;
  std::istringstream lines(page);
  bool tag = false;
  for (std::string line; std::getline(lines, line); tag = line == ".TP") {
    std::smatch match;
    if (tag && std::regex_search(line, match, option) && match.position(0) <= 4) entries.insert(name(match));
    for (auto it = std::sregex_iterator(line.begin(), line.end(), option); it != std::sregex_iterator(); ++it) {
      named.insert(name(*it));
    }
  }
  EXPECT_EQ(entries, HelpOptions());
  EXPECT_EQ(named, HelpOptions());
}

}  // namespace
}  // namespace vgademo
