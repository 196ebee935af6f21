// The headless command line as tests and bug reports use it: its ends, its
// exit statuses, its report and its screenshot.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/headless/headless_platform.h"
#include "support/run_binary.h"

namespace vgademo::testing {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string TempFile(const std::string& name) { return ::testing::TempDir() + "vgademo_" + name; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(HeadlessRun, EscapeAtTheFirstPollEndsInEffectOne) {
  const BinaryResult result = RunVgademo({"--headless", "--keys", "1:esc", "--report"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReportNumber(result.out, "effect"), 1);
  EXPECT_EQ(ReportNumber(result.out, "polls"), 1);
  EXPECT_EQ(ReportLastKey(result.out), std::vector<int>{27});
  EXPECT_TRUE(Has(result.out, "\"end\": \"escape\""));
  EXPECT_TRUE(Has(result.out, "\"cellAA\": 0}"));
  EXPECT_TRUE(Has(result.out, "\"palette\": [[0, 0, 0], [0, 0, 42],"));
}

TEST(HeadlessRun, MaxPollsStopsBeforeThePollsKeyIsActedOn) {
  const BinaryResult result = RunVgademo({"--headless", "--keys", "3:f1", "--max-polls", "3", "--report"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(Has(result.out, "\"end\": \"max-polls\""));
  EXPECT_EQ(ReportNumber(result.out, "polls"), 3);
  EXPECT_EQ(ReportLastKey(result.out), (std::vector<int>{0, 59}));
  EXPECT_EQ(ReportNumber(result.out, "effect"), 1);
}

TEST(HeadlessRun, KeysAdvanceTheCycleAndAFullBufferDropsTheRest) {
  // Three keys at separate polls: effect 4.
  BinaryResult result = RunVgademo({"--headless", "--keys", "5:a,10:up,20:space", "--max-polls", "40", "--report"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReportNumber(result.out, "effect"), 4);

  // Twenty keys at one poll: fifteen wait, five are dropped, and each effect's
  // first poll takes the next: fifteen moves from effect 1 lead to effect 4.
  std::string burst;
  for (int i = 0; i < 20; ++i) burst += (i ? "," : "") + std::string("2:a");
  result = RunVgademo({"--headless", "--keys", burst, "--max-polls", "200", "--report"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReportNumber(result.out, "effect"), 4);
}

TEST(HeadlessRun, SameCommandSameRun) {
  const std::string first = TempFile("same1.png"), second = TempFile("same2.png");
  const std::vector<std::string> common = {"--headless", "--keys", "300:a,900:b", "--max-polls", "1500",
                                           "--polls-per-hundredth", "7", "--time", "08:30:00.00", "--report"};
  auto args = common;
  args.insert(args.end(), {"--screenshot", first});
  const BinaryResult a = RunVgademo(args);
  args = common;
  args.insert(args.end(), {"--screenshot", second});
  const BinaryResult b = RunVgademo(args);
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(ReadFile(first), ReadFile(second));
  EXPECT_FALSE(ReadFile(first).empty());
}

TEST(HeadlessRun, ScreenshotIsAnIndexedPngOfTheScreen) {
  const std::string path = TempFile("shot.png");
  const BinaryResult result = RunVgademo({"--headless", "--max-polls", "500", "--screenshot", path});
  ASSERT_EQ(result.status, 0) << result.err;

  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_read_info(png, info);
  EXPECT_EQ(png_get_image_width(png, info), 640u);
  EXPECT_EQ(png_get_image_height(png, info), 480u);
  EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png_get_bit_depth(png, info), 8);
  png_colorp palette = nullptr;
  int entries = 0;
  png_get_PLTE(png, info, &palette, &entries);
  ASSERT_EQ(entries, 16);
  const int widened[][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                            {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                            {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                            {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  for (int a = 0; a < 16; ++a) {
    EXPECT_EQ(palette[a].red, widened[a][0]);
    EXPECT_EQ(palette[a].green, widened[a][1]);
    EXPECT_EQ(palette[a].blue, widened[a][2]);
  }
  std::vector<png_byte> row(640);
  int lit = 0, highest = 0;
  for (int y = 0; y < 480; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (const png_byte p : row) {
      lit += p != 0;
      highest = std::max<int>(highest, p);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  EXPECT_GT(lit, 0);
  EXPECT_LE(highest, 15);
}

TEST(HeadlessRun, UnwritableScreenshotIsReportedNotHidden) {
  const BinaryResult result =
      RunVgademo({"--headless", "--keys", "1:esc", "--screenshot", "/nonexistent-dir/x.png", "--report"});
  EXPECT_EQ(result.status, 4);
  EXPECT_TRUE(Has(result.err, "/nonexistent-dir/x.png"));
  EXPECT_TRUE(Has(result.out, "\"end\": \"escape\""));
}

TEST(HeadlessRun, BadCommandLinesExitTwoNamingTheProblem) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  const Case cases[] = {
      {{"--headless"}, "--max-polls"},
      {{"--headless", "--keys", "5:a"}, "esc"},
      {{"--headless", "--keys", "0:esc"}, "'0:esc'"},
      {{"--headless", "--keys", "1:a,7:nokey,9:esc"}, "'7:nokey'"},
      {{"--headless", "--keys", "1:a,,9:esc"}, "''"},
      {{"--headless", "--keys", "esc"}, "'esc'"},
      {{"--headless", "--keys", "x1:esc"}, "'x1:esc'"},
      {{"--headless", "--keys", "-3:esc"}, "'-3:esc'"},
      {{"--headless", "--keys"}, "--keys"},
      {{"--headless", "--max-polls", "0"}, "--max-polls"},
      {{"--headless", "--max-polls", "ten"}, "--max-polls"},
      {{"--headless", "--max-polls", "5", "--time", "24:00:00.00"}, "--time"},
      {{"--headless", "--max-polls", "5", "--time", "12:00"}, "--time"},
      {{"--headless", "--max-polls", "5", "--time", "-1:00:00.00"}, "--time"},
      {{"--headless", "--max-polls", "5", "--time", "12:-5:00.00"}, "--time"},
      {{"--headless", "--max-polls", "5", "--time", "+1:00:00.00"}, "--time"},
      {{"--headless", "--keys", "1:a,1:a,1:a,1:a,1:a,1:a,1:a,1:a,1:a,1:a,1:a,1:a,1:a,1:a,1:a,1:esc"}, "dropped"},
      {{"--headless", "--max-polls", "5", "--polls-per-hundredth", "-1"}, "--polls-per-hundredth"},
      {{"--headless", "--max-polls", "5", "--report", "--report"}, "--report"},
      {{"--headless", "--max-polls", "5", "--screenshot"}, "--screenshot"},
      {{"--headless", "--max-polls", "5", "--frobnicate"}, "--frobnicate"},
      {{"--max-polls", "5"}, "--headless"},
  };
  for (const Case& c : cases) {
    const BinaryResult result = RunVgademo(c.args);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(result.status, 2) << joined;
    EXPECT_TRUE(Has(result.err, c.named)) << joined << "-> " << result.err;
    EXPECT_TRUE(result.out.empty()) << joined;
  }
}

TEST(HeadlessRun, HelpAndVersion) {
  BinaryResult result = RunVgademo({"--help"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(Has(result.out, "--headless"));
  result = RunVgademo({"--version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(Has(result.out, "vgademo "));
}

TEST(HeadlessClock, AdvancesOneHundredthPerNPollsAndWrapsAtMidnight) {
  HeadlessOptions options;
  options.startHundredths = 8639998;  // 23:59:59.98
  options.pollsPerHundredth = 3;
  HeadlessPlatform platform(options);
  TypeAhead buffer;
  const std::int32_t expected[] = {8639998, 8639998, 8639998, 8639999, 8639999, 8639999, 0, 0, 0, 1};
  for (std::uint64_t p = 0; p < std::size(expected); ++p) {
    EXPECT_EQ(platform.TimeOfDayHundredths(), expected[p]) << "after " << p << " polls";
    platform.FillTypeAhead(buffer);
    platform.AfterPoll(p + 1);
  }

  HeadlessPlatform still(HeadlessOptions{});
  for (std::uint64_t p = 1; p < 100; ++p) still.AfterPoll(p);
  EXPECT_EQ(still.TimeOfDayHundredths(), 4320000);
}

TEST(HeadlessKeys, EnterJustBeforeTheirPollInScriptOrder) {
  std::string error;
  auto keys = ParseKeyScript("2:b,1:a,2:f1,2:esc", error);
  ASSERT_TRUE(keys) << error;
  HeadlessOptions options;
  options.keys = *keys;
  options.maxPolls = 100;
  HeadlessPlatform platform(options);
  TypeAhead buffer;
  platform.FillTypeAhead(buffer);  // before poll 1
  ASSERT_EQ(buffer.size(), 1u);
  EXPECT_EQ(buffer.Pop()->character, 'a');
  platform.AfterPoll(1);
  platform.FillTypeAhead(buffer);  // before poll 2
  ASSERT_EQ(buffer.size(), 3u);
  EXPECT_EQ(buffer.Pop()->character, 'b');
  EXPECT_EQ(buffer.Pop()->scan, 59);
  EXPECT_EQ(buffer.Pop()->character, 27);
}

TEST(HeadlessKeys, NamesGiveTheirPcCodes) {
  struct Case {
    const char* name;
    KeyEntry key;
  };
  for (const Case& c : {Case{"a", {'a', 0}},     {"z", {'z', 0}},      {"0", {'0', 0}},     {"space", {32, 0}},
                        {"enter", {13, 0}},      {"tab", {9, 0}},      {"backspace", {8, 0}}, {"esc", {27, 0}},
                        {"f1", {0, 59}},         {"f10", {0, 68}},     {"f11", {0, 133}},   {"f12", {0, 134}},
                        {"up", {0, 72}},         {"down", {0, 80}},    {"left", {0, 75}},   {"right", {0, 77}},
                        {"home", {0, 71}},       {"end", {0, 79}},     {"pgup", {0, 73}},   {"pgdn", {0, 81}},
                        {"ins", {0, 82}},        {"del", {0, 83}}}) {
    EXPECT_EQ(KeyByName(c.name), c.key) << c.name;
  }
  for (const char* bad : {"A", "f13", "escape", "", "aa", "F1"}) EXPECT_FALSE(KeyByName(bad)) << bad;
}

TEST(HeadlessKeys, AnEscapeThatFindsTheBufferFullCannotEndTheRun) {
  const auto delivers = [](const std::string& script) {
    std::string error;
    const auto keys = ParseKeyScript(script, error);
    EXPECT_TRUE(keys) << error;
    return ScriptDeliversEscape(*keys);
  };
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "1:a,";
  EXPECT_TRUE(delivers("1:esc"));
  EXPECT_TRUE(delivers("3:a,9:esc"));
  EXPECT_FALSE(delivers("3:a,9:b"));
  EXPECT_FALSE(delivers(fifteen + "1:esc"));  // the sixteenth key at one poll is dropped
  EXPECT_TRUE(delivers(fifteen + "2:esc"));   // poll 1 took one: room for one more
  EXPECT_FALSE(delivers(fifteen + "2:b,2:esc"));
  EXPECT_TRUE(delivers(fifteen + "2:b,20:esc"));
}

}  // namespace
}  // namespace vgademo::testing
