// The headless command line as tests and bug reports use it: its ends, its
// exit statuses, its report and its screenshot.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "app/cycling_platform.h"
#include "platform/headless/headless_platform.h"
#include "sequencer/sequencer.h"
#include "support/stand_in_platforms.h"
#include "support/run_binary.h"

namespace vgademo::testing {
namespace {

// The match is exact and case-sensitive, and an empty part is found in any text, so an expected
// part must hold something to prove anything.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Only builds the name and creates nothing. The directory's text must end in a slash, since the
// parts are simply joined. Names are fixed, so a file from an earlier run can still be there under
// the same name.
std::string TempFile(const std::string& name) { return ScratchDir() + "vgademo_" + name; }

// A recording's name (it must end in .gif) that leads to standard output.
std::string StandardOutputGif() {
  const std::string link = TempFile("stdout.gif");
  // A link from an earlier run would make create_symlink throw. Removing a name that does not
  // exist is no error, so the first run passes here too.
  std::filesystem::remove(link);
  std::filesystem::create_symlink("/dev/stdout", link);
  return link;
}

// A file that cannot be opened reads as an empty string, not as an error. A comparison of two
// files therefore needs a separate check that they hold something.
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
  // An ordinary key reports one code, here 27, the ASCII code of escape.
  EXPECT_EQ(ReportLastKey(result.out), std::vector<int>{27});
  EXPECT_TRUE(Has(result.out, "\"end\": \"escape\""));
  EXPECT_TRUE(Has(result.out, "\"cellAA\": 0}"));
  // The report gives colours as the VGA's six-bit levels, 0 to 63, so the blue entry is 42. The
  // screenshot test below expects the same colour as 170, which is 42 * 255 / 63.
  EXPECT_TRUE(Has(result.out, "\"palette\": [[0, 0, 0], [0, 0, 42],"));
}

// The key due at poll 3 is read by that poll, so it shows as the last key, but the run stops
// before the program moves on. The effect is still 1, where a run one step longer would have shown
// 2.
TEST(HeadlessRun, MaxPollsStopsBeforeThePollsKeyIsActedOn) {
  const BinaryResult result = RunVgademo({"--headless", "--keys", "3:f1", "--max-polls", "3", "--report"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(Has(result.out, "\"end\": \"max-polls\""));
  EXPECT_EQ(ReportNumber(result.out, "polls"), 3);
  // A function key reads as two codes: a zero, then its scan code, 59 for F1.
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
  // The comma goes before each key but the first, since an empty entry in a script is refused.
  for (int i = 0; i < 20; ++i) burst += (i ? "," : "") + std::string("2:a");
  result = RunVgademo({"--headless", "--keys", burst, "--max-polls", "200", "--report"});
  EXPECT_EQ(result.status, 0) << result.err;
  // With twelve effects, 1 + 15 = 16 wraps to 4. Had the five surplus keys been kept, 1 + 20 = 21
  // would have wrapped to 9, so this number tells dropping from queueing.
  EXPECT_EQ(ReportNumber(result.out, "effect"), 4);
}

// The two commands differ only in the screenshot's path, so the reports must match to the byte and
// the pictures too. At 7 polls per hundredth, 1500 polls move the clock on by about 214
// hundredths, so the run also covers a clock that changes while effects draw.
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
  // Two missing files would both read as empty and compare equal, so the picture must also be
  // shown to exist.
  EXPECT_FALSE(ReadFile(first).empty());
}

// --start is the run of spaces typed at the first polls, the user's keys after.
TEST(HeadlessRun, StartIsTheRunOfKeysAtTheFirstPolls) {
  // Starting at effect 5 stands for four spaces, at polls 1 to 4. The user's key is also due at
  // poll 4, so it queues behind the fourth space and is taken at poll 5, which moves effect 5 on
  // to 6.
  const BinaryResult started = RunVgademo({"--headless", "--start", "5", "--keys", "4:a", "--max-polls", "3000", "--report"});
  const BinaryResult typed = RunVgademo(
      {"--headless", "--keys", "1:space,2:space,3:space,4:space,4:a", "--max-polls", "3000", "--report"});
  ASSERT_EQ(started.status, 0) << started.err;
  EXPECT_EQ(started.out, typed.out);
  EXPECT_EQ(ReportNumber(started.out, "effect"), 6);
}

// --start random takes its effect from the clock's start, not from the
// program's generator: each run is the --start N run of the effect that
// start names, the same every time, and a replay of it plays the effect
// chosen (its recording's lead-in and all).
TEST(HeadlessRun, RandomStartIsTheStartTheTimeOfDayNames) {
  // The expected effects fit the start time in hundredths since midnight, modulo 12, plus 1. For
  // 10:00:00.07 that is 3600007, which leaves 7 and gives effect 8; the last hundredth of the day,
  // 8639999, leaves 11 and gives 12.
  const struct {
    std::string time;
    int effect;
  } cases[] = {{"12:00:00.00", 1}, {"00:00:00.04", 5}, {"10:00:00.07", 8}, {"23:59:59.99", 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    const std::vector<std::string> common{"--headless", "--time", c.time, "--polls-per-hundredth", "9",
                                          "--keys", "2500:a", "--max-polls", "3000", "--report"};
    // Both commands grow from one common list, so the value of --start is their only difference
    // and equal reports can be put down to it.
    std::vector<std::string> random = common, fixed = common;
    random.insert(random.end(), {"--start", "random"});
    fixed.insert(fixed.end(), {"--start", std::to_string(c.effect)});
    const BinaryResult chosen = RunVgademo(random);
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(chosen.out, RunVgademo(fixed).out);
    // The key typed at poll 2500 moves one effect on from the chosen one, so effect 12 is followed
    // by 12 % 12 + 1 = 1.
    EXPECT_EQ(ReportNumber(chosen.out, "effect"), c.effect % kEffectCount + 1);
  }
  const std::string saved = TempFile("random_start.replay"), live = TempFile("random_start_live.gif"),
                    played = TempFile("random_start_played.gif");
  // The playback below reads the file this run saves, so a failure here has to end the test.
  ASSERT_EQ(RunVgademo({"--headless", "--start", "random", "--time", "00:00:00.04", "--max-polls", "2000", "--record",
                        live, "--save-run", saved})
                .status,
            0);
  // The playback is given neither --start nor --time. Effect 5 must come out of the saved run
  // itself, and the recording must equal the live one byte for byte.
  const BinaryResult playback = RunVgademo({"--headless", "--play", saved, "--record", played, "--report"});
  ASSERT_EQ(playback.status, 0) << playback.err;
  EXPECT_EQ(ReportNumber(playback.out, "effect"), 5);
  EXPECT_EQ(ReadFile(played), ReadFile(live));
}

// --cycle's spaces are typed keys: the run is the one a script of spaces at
// the same polls makes, and they come every SECONDS of classic time that
// passes with no key typed (a typed key starts the wait afresh).
TEST(HeadlessRun, CycleMovesOnAsTypedSpacesWould) {
  constexpr double kSeconds = 3;
  HeadlessOptions options;
  options.keys = {{40, KeyEntry{'a', 0}}};
  options.maxPolls = 30000;
  // The platforms are nested: the headless one innermost, then the cycling one, the clock, and the
  // spy that the program talks to. Each is declared after the one it wraps, so the wrapped one is
  // destroyed later.
  HeadlessPlatform headless(options);
  CyclingPlatform cycling(headless, kSeconds);
  ClassicClock clock(cycling);
  // The classic time at each poll, and the polls whose result was a space.
  std::vector<double> pollMicros{0};
  std::vector<std::uint64_t> moves;
  // A local class cannot use the variables of the function around it, so they are handed in as
  // references. The pointer to the services is itself held by reference because the services are
  // built on the spy and do not exist yet when the spy is made.
  class Spy final : public ForwardingPlatform {
   public:
    Spy(Platform& inner, const Services*& watched, ClassicClock& timer, std::vector<double>& times,
        std::vector<std::uint64_t>& found)
        : ForwardingPlatform(inner), services_(watched), clock_(timer), times_(times), moves_(found) {}
    void AfterPoll(std::uint64_t pollNumber) override {
      // The time is noted before the call is passed inward, so it is the clock's value before the
      // inner platforms hear of this poll.
      times_.push_back(clock_.micros);
      // The script holds no space of its own, only the a at poll 40, so a space read here was
      // typed by the cycling platform.
      if (services_->latestPoll() == " ") moves_.push_back(pollNumber);
      ForwardingPlatform::AfterPoll(pollNumber);
    }

   private:
    const Services*& services_;
    ClassicClock& clock_;
    std::vector<double>& times_;
    std::vector<std::uint64_t>& moves_;
  };
  const Services* watched = nullptr;
  Spy spy(clock, watched, clock, pollMicros, moves);
  auto services = std::make_unique<Services>(spy);
  auto program = std::make_unique<Program>(*services);
  // This must happen before the program's first poll, because the spy follows the pointer after
  // each one.
  watched = services.get();
  RunProgram(*program, spy);
  // With no spaces found the loop below would check nothing and the test would pass empty. Three
  // also show that the wait starts again after a space, not just after a typed key.
  ASSERT_GE(moves.size(), 3u);
  // Each space is taken at the first poll after the wait, measured from the
  // latest key (the typed a, or the space before).
  std::uint64_t latestKey = 40;
  // Each space is pinned from both sides, with a millisecond of tolerance. At its own poll at
  // least 2,999,000 microseconds have passed since the latest key, and at the poll before fewer
  // than 3,001,000 had. A space that came late by several polls could meet the first bound but
  // would break the second once past the tolerance.
  for (const std::uint64_t move : moves) {
    const double since = pollMicros[latestKey];
    EXPECT_GE(pollMicros[move] - since, kSeconds * 1e6 - 1000) << "poll " << move;
    EXPECT_LT(pollMicros[move - 1] - since, kSeconds * 1e6 + 1000) << "poll " << move;
    latestKey = move;
  }

  // The poll numbers measured in this process become a script for the real program. If the
  // program's own --cycle placed a space at another poll, its report could differ from the
  // scripted run's.
  std::string script = "40:a";
  for (const std::uint64_t move : moves) script += "," + std::to_string(move) + ":space";
  const BinaryResult cycled =
      RunVgademo({"--headless", "--cycle", "3", "--keys", "40:a", "--max-polls", "30000", "--report"});
  const BinaryResult typed = RunVgademo({"--headless", "--keys", script, "--max-polls", "30000", "--report"});
  ASSERT_EQ(cycled.status, 0) << cycled.err;
  EXPECT_EQ(cycled.out, typed.out);
}

TEST(HeadlessRun, ScreenshotIsAnIndexedPngOfTheScreen) {
  const std::string path = TempFile("shot.png");
  const BinaryResult result = RunVgademo({"--headless", "--max-polls", "500", "--screenshot", path});
  ASSERT_EQ(result.status, 0) << result.err;

  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The order matters to libpng: the file is attached first, png_read_info then reads up to the
  // picture data, and only after that can the size, type and palette be asked for and the rows
  // read.
  png_init_io(png, file);
  png_read_info(png, info);
  EXPECT_EQ(png_get_image_width(png, info), 640u);
  EXPECT_EQ(png_get_image_height(png, info), 480u);
  EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png_get_bit_depth(png, info), 8);
  png_colorp palette = nullptr;
  int entries = 0;
  png_get_PLTE(png, info, &palette, &entries);
  // The loop below indexes sixteen entries, so a shorter palette must stop the test here. The
  // entries belong to libpng and are gone once the read structure is destroyed.
  ASSERT_EQ(entries, 16);
  // These are the sixteen standard EGA colours widened from six bits to eight: levels 0, 21, 42
  // and 63 become 0, 85, 170 and 255. Entry 6 is the brown with its green halved to 85.
  const int widened[][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                            {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                            {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                            {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};
  for (int a = 0; a < 16; ++a) {
    EXPECT_EQ(palette[a].red, widened[a][0]);
    EXPECT_EQ(palette[a].green, widened[a][1]);
    EXPECT_EQ(palette[a].blue, widened[a][2]);
  }
  // At a bit depth of 8 a palette picture has one byte per pixel, so a row of 640 pixels is 640
  // bytes.
  std::vector<png_byte> row(640);
  // A blank picture would pass the checks on size and palette, so some pixel must differ from 0.
  // Eight bits could also hold indices up to 255, and the highest must stay within the sixteen
  // entries.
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

// What a screenshot path may name. A refused or failed write leaves what the
// path names as it was, and the report is still written.
TEST(HeadlessRun, ScreenshotsReplaceOnlyRegularFiles) {
  const std::string dir = ScratchDir() + "vgademo_kinds/";
  // The directory is emptied first because symlink and mkfifo fail on a name that exists, and
  // because leftovers would upset the check for stray files at the end.
  std::system(("rm -rf " + dir + " && mkdir -p " + dir + "sub").c_str());
  const auto put = [](const std::string& path, const std::string& text) { std::ofstream(path) << text; };
  put(dir + "old.png", "old");
  put(dir + "target.png", "target");
  symlink((dir + "target.png").c_str(), (dir + "link.png").c_str());
  symlink((dir + "missing.png").c_str(), (dir + "dangling.png").c_str());
  symlink((dir + "sub").c_str(), (dir + "dirlink.png").c_str());
  symlink("/dev/null", (dir + "devlink.png").c_str());
  mkfifo((dir + "fifo.png").c_str(), 0600);
  // The long name is 251 letters plus .png, 255 bytes in all, the usual limit for a name on Linux.
  // A temporary name made by lengthening the target's would not fit, so this case shows that the
  // write does not depend on one.
  const struct {
    std::string path;
    int status;
    const char* reason;     // in the message; nullptr: written
    std::string pictureAt;  // where the picture lands, if it is written
  } cases[] = {
      {dir + "new.png", 0, nullptr, dir + "new.png"},
      {dir + "old.png", 0, nullptr, dir + "old.png"},
      {dir + "link.png", 0, nullptr, dir + "target.png"},  // through the link, which stays
      {dir + "sub", 4, "is a directory", ""},
      {dir + "dirlink.png", 4, "is a link to something that is a directory", ""},
      {dir + "dangling.png", 4, "is a link to nothing", ""},
      {"/dev/null", 4, "is a device", ""},
      {dir + "devlink.png", 4, "is a link to something that is a device", ""},
      {dir + "fifo.png", 4, "is a FIFO", ""},  // never opened: no reader, no hang
      {dir + "nowhere/x.png", 4, "No such file or directory", ""},
      {"/proc/version", 4, "is on a kernel file system (/proc or /sys)", ""},
      {"/proc/new.png", 4, "is on a kernel file system (/proc or /sys)", ""},
      {dir + std::string(251, 'n') + ".png", 0, nullptr, dir + std::string(251, 'n') + ".png"},  // as long as names go
  };
  for (const auto& c : cases) {
    // An escape at poll 1 keeps each run short. The report must show that normal end even where
    // the screenshot is refused and the status is 4.
    const BinaryResult result = RunVgademo({"--headless", "--keys", "1:esc", "--screenshot", c.path, "--report"});
    EXPECT_EQ(result.status, c.status) << c.path << ": " << result.err;
    EXPECT_TRUE(Has(result.out, "\"end\": \"escape\"")) << c.path;
    if (c.reason) {
      EXPECT_TRUE(Has(result.err, c.path + ": " + c.reason)) << result.err;
    } else {
      // A PNG file opens with the byte 0x89 and then the letters PNG, so the comparison skips the
      // first byte. For the link the picture is looked for in the link's target.
      EXPECT_EQ(ReadFile(c.pictureAt).substr(1, 3), "PNG") << c.path;
    }
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "link.png"));
  // A write that renamed a new file over its target would turn the device or the FIFO into a
  // regular file, so their kinds are checked again after the runs.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_TRUE(std::filesystem::is_fifo(dir + "fifo.png"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "dangling.png"));
  // Nothing is left behind beside the targets.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // A leading dot is taken as the mark of a temporary file. The iterator leaves out the entries
    // . and .. itself, so they cannot trip this.
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

// What a command prints, or "" when it fails.
std::string CommandOutput(const std::string& command) {
  std::string text;
  if (std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    // The status is zero only for a command that exited with 0. Output collected before a failure
    // is thrown away, so a caller can read an empty string as failure.
    if (pclose(pipe) != 0) text.clear();
  }
  return text;
}

// A file's owner, group, mode and ACL, as Debian's stat and getfacl show them.
std::string Rights(const std::string& path) {
  // The path stands in single quotes for the shell, so it must not contain one. For a file that
  // does not exist both commands fail and the result is empty, which lets a before-and-after
  // comparison also show that a refused file was not created.
  return CommandOutput("stat -c '%U:%G %a' '" + path + "'") + CommandOutput("getfacl -cp '" + path + "'");
}

// Replacing a file keeps what it was: its owner, group, mode and ACL, even
// for root, and its other hard links; a file the user may write in a
// directory the user may not is written in place; a file the user may not
// write is refused as the shell's > refuses it; a new file takes its
// directory's default ACL as any new file does.
TEST(HeadlessRun, ScreenshotsKeepWhatTheFileWas) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: it writes as the user nobody and makes files of that user";
  if (CommandOutput("getfacl --version").empty()) GTEST_SKIP() << "needs getfacl and setfacl (Debian's acl)";
  // These are Debian's numbers for nobody and nogroup. They must agree with the names used by
  // chown below, or the program would run as a user who owns none of the files.
  const std::pair<uid_t, gid_t> nobody{65534, 65534};
  const std::string dir = ScratchDir() + "vgademo_rights/";
  // The steps are chained, so a failed one stops the rest. Both outer directories get mode 755 so
  // that nobody can reach the files. The theirs directory stays root's and mine is given to
  // nobody. The ACL is set after chmod, since a later chmod would change the ACL's mask. The umask
  // comes last and affects only the touched file.
  std::system(("rm -rf " + dir + " && mkdir -p " + dir + "mine " + dir + "theirs " + dir + "acl && chmod 755 " +
               ScratchDir() + " " + dir + " && chown nobody:nogroup " + dir + "mine && cd " + dir +
               " && echo old > theirs/root.png && chown nobody:nogroup theirs/root.png && chmod 640 theirs/root.png"
               " && setfacl -m u:daemon:rw theirs/root.png"
               " && echo old > theirs/open.png && chmod 666 theirs/open.png"
               " && echo old > mine/readonly.png && chown nobody:nogroup mine/readonly.png && chmod 444 mine/readonly.png"
               " && echo old > linked.png && ln linked.png other_name.png"
               " && setfacl -d -m u::rw,g::rw,o::r acl && umask 077 && touch acl/touched")
                  .c_str());
  // The read-only file lies in a directory that nobody owns, so a new file could be renamed over
  // it. The refusal must come from the file's own mode. It has to run as nobody, because root may
  // write a file of mode 444.
  const struct {
    std::string path;
    bool asNobody;
    int status;
    std::string reason;  // in the message; empty: written
  } cases[] = {
      {dir + "theirs/root.png", false, 0, ""},
      {dir + "theirs/open.png", true, 0, ""},  // written in place: the directory takes no new file
      {dir + "mine/readonly.png", true, 4, "the file is not writable: Permission denied"},
      {dir + "theirs/new.png", true, 4, "its directory " + dir + "theirs/ takes no new file: Permission denied"},
      {dir + "linked.png", false, 0, ""},
  };
  for (const auto& c : cases) {
    // The rights are read before the run, because afterwards there is nothing left to compare
    // with. For theirs/new.png both readings are empty.
    const std::string before = Rights(c.path);
    RunConditions conditions;
    if (c.asNobody) conditions.user = nobody;
    const BinaryResult result = RunVgademo({"--headless", "--keys", "1:esc", "--screenshot", c.path}, conditions);
    EXPECT_EQ(result.status, c.status) << c.path << ": " << result.err;
    EXPECT_EQ(Rights(c.path), before) << c.path;
    if (!c.reason.empty()) {
      EXPECT_TRUE(Has(result.err, c.path + ": " + c.reason)) << result.err;
    } else {
      EXPECT_EQ(ReadFile(c.path).substr(1, 3), "PNG") << c.path;
    }
  }
  EXPECT_EQ(ReadFile(dir + "mine/readonly.png"), "old\n");
  // Two names share one file only while the file itself is rewritten. A rename over linked.png
  // would leave the old text under other_name.png.
  EXPECT_EQ(ReadFile(dir + "other_name.png"), ReadFile(dir + "linked.png")) << "the hard link holds the picture too";

  // The default ACL, not the umask, decides, as for the file `touch` made there.
  const BinaryResult made = RunVgademo({"--headless", "--keys", "1:esc", "--screenshot", dir + "acl/made.png"});
  ASSERT_EQ(made.status, 0) << made.err;
  // Drops the owner and group, which end at the first space, and keeps the mode and the ACL.
  const auto rightsOnly = [](std::string rights) { return rights.substr(rights.find(' ')); };
  // The default ACL gives rw, rw and r, which is mode 664. The umask of 077 in force for touch
  // would have made it 600 without that ACL.
  EXPECT_EQ(rightsOnly(Rights(dir + "acl/made.png")), rightsOnly(Rights(dir + "acl/touched")));
  for (const std::string sub : {"", "mine/", "theirs/", "acl/"}) {
    for (const auto& entry : std::filesystem::directory_iterator(dir + sub)) {
      EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
    }
  }
}

// A disk that fills up mid-write: the old picture stays whole and the message
// says why.
TEST(HeadlessRun, AFullDiskLeavesTheOldScreenshot) {
  const std::string mount = ScratchDir() + "vgademo_tiny";
  std::filesystem::create_directories(mount);
  // With 4 KiB pages, 12k is room for three, and the old file takes one. The picture after 300
  // polls must need more than what remains, or the write would succeed.
  if (std::system(("mount -t tmpfs -o size=12k tmpfs " + mount + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no small tmpfs can be mounted here (needs root)";
  }
  // The stream is a temporary, destroyed at the end of this statement, so the text is written and
  // the file closed before the program starts.
  std::ofstream(mount + "/shot.png") << "old";
  const BinaryResult result = RunVgademo({"--headless", "--max-polls", "300", "--screenshot", mount + "/shot.png"});
  // What the disk holds is read before it is unmounted, and the checks wait until after. A failed
  // check therefore cannot leave the file system mounted.
  const std::string left = ReadFile(mount + "/shot.png");
  const auto entries = std::distance(std::filesystem::directory_iterator(mount), {});
  std::system(("umount " + mount).c_str());
  EXPECT_EQ(result.status, 4);
  EXPECT_TRUE(Has(result.err, "No space left on device")) << result.err;
  EXPECT_EQ(left, "old");
  // One entry means that the half-written new picture was removed along with the failure.
  EXPECT_EQ(entries, 1);
}

// A pipe without a reader normally kills the writer with SIGPIPE. Expecting status 4 and the text
// "Broken pipe" requires the program to outlive the signal and see the failed write as an error.
TEST(HeadlessRun, AReportThatCannotBeWrittenFailsWithFour) {
  const struct {
    Output output;
    const char* reason;
  } cases[] = {
      {Output::Closed, "standard output is closed"},
      {Output::Full, "No space left on device"},
      {Output::ReaderGone, "Broken pipe"},
  };
  for (const auto& c : cases) {
    RunConditions conditions;
    conditions.output = c.output;
    const BinaryResult result = RunVgademo({"--headless", "--keys", "1:esc", "--report"}, conditions);
    EXPECT_EQ(result.status, 4) << c.reason;
    EXPECT_TRUE(Has(result.err, std::string("cannot write the report: ") + c.reason)) << result.err;
  }
}

// A stop signal ends a headless run at the next poll, with its outputs.
TEST(HeadlessRun, StopSignalsEndTheRunWithItsOutputs) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string shot = TempFile("signal.png");
    // The three signals share one file name, so without this a picture from the previous signal
    // could pass for this one's.
    std::remove(shot.c_str());
    RunConditions conditions;
    conditions.signal = signal;
    // The delay lets the program start up and get into its run before the signal comes. Two
    // billion polls are meant to be far more than it can finish by then, so that the signal and
    // not the limit ends it.
    conditions.signalAfter = std::chrono::milliseconds(300);
    const BinaryResult result =
        RunVgademo({"--headless", "--max-polls", "2000000000", "--screenshot", shot, "--report"}, conditions);
    // Follows the shell's convention of 128 plus the signal's number: 130 for SIGINT, 143 for
    // SIGTERM and 129 for SIGHUP.
    EXPECT_EQ(result.status, 128 + signal) << result.err;
    EXPECT_TRUE(Has(result.out, "\"end\": \"signal\"")) << result.out;
    EXPECT_EQ(ReadFile(shot).substr(1, 3), "PNG") << signal;
  }
}

// The screen lives on the heap: a small stack runs the program as well.
TEST(HeadlessRun, ASmallStackIsEnough) {
  RunConditions conditions;
  // A picture of 640 by 480 at one byte per pixel is 307,200 bytes, more than the 262,144 allowed
  // here, so a screen kept in a local variable would overrun the stack.
  conditions.stackBytes = 256 * 1024;
  const std::string shot = TempFile("small_stack.png");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, {"--headless", "--max-polls", "20000", "--screenshot", shot, "--report"}}) {
    const BinaryResult result = RunVgademo(args, conditions);
    EXPECT_EQ(result.status, 0) << args[0] << ": " << result.err;
    EXPECT_FALSE(result.out.empty());
  }
}

TEST(HeadlessRun, BadCommandLinesExitTwoNamingTheProblem) {
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  // A headless run needs an end, either a poll limit or an escape that gets taken. Several cases
  // sit just past a bound: effects 0 and 13 around the twelve there are, a cycle of 86401 seconds
  // where a day has 86400, and sixteen keys at one poll where fifteen fit, so that the escape is
  // the one dropped. The number 18446744073709551615 is the largest a 64-bit poll counter holds.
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
      {{"--scale", "wide"}, "--scale needs fill or integer"},
      {{"--headless", "--max-polls", "5", "--start", "0"}, "--start"},
      {{"--headless", "--max-polls", "5", "--cycle", "0"}, "--cycle"},
      {{"--headless", "--max-polls", "5", "--cycle", "-3"}, "--cycle"},
      {{"--headless", "--max-polls", "5", "--cycle", "nan"}, "--cycle"},
      {{"--headless", "--max-polls", "5", "--cycle", "inf"}, "--cycle"},
      {{"--headless", "--max-polls", "5", "--cycle", "86401"}, "--cycle"},
      {{"--headless", "--max-polls", "5", "--cycle", "1e300"}, "--cycle"},
      {{"--headless", "--max-polls", "5", "--start", "13"}, "--start"},
      {{"--headless", "--max-polls", "5", "--start", "Random"}, "--start"},
      {{"--headless", "--keys", "18446744073709551615:a,18446744073709551615:esc"}, "past the last poll"},
      {{"--headless", "--keys", "18446744073709551615:esc"}, "past the last poll"},
      {{"--headless", "--max-polls", "5", "--screenshot", "--report"}, "not the option --report"},
      {{"--headless", "--max-polls", "5", "--screenshot", "--keys=1:a"}, "not the option --keys=1:a"},
      {{"--headless", "--keys", "--max-polls", "5"}, "not the option --max-polls"},
      // One output per file, standard output included where the report goes.
      {{"--headless", "--max-polls", "5", "--screenshot", "/dev/stdout", "--report"},
       "option --screenshot names standard output, where --report writes"},
      {{"--headless", "--max-polls", "5", "--record", StandardOutputGif(), "--report"},
       "option --record names standard output"},
      {{"--headless", "--max-polls", "5", "--record", TempFile("same.gif"), "--screenshot",
        ScratchDir() + "./vgademo_same.gif"},
       "options --screenshot and --record name the same file"},
  };
  for (const Case& c : cases) {
    const BinaryResult result = RunVgademo(c.args);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(result.status, 2) << joined;
    EXPECT_TRUE(Has(result.err, c.named)) << joined << "-> " << result.err;
    // Complaints go to standard error alone, so whoever reads the report from standard output gets
    // nothing, not a partial report.
    EXPECT_TRUE(result.out.empty()) << joined;
  }
}

// What came from outside is echoed with its control bytes escaped: a path
// or an option cannot recolour the terminal or split the message's line.
TEST(HeadlessRun, ControlBytesAreEchoedEscaped) {
  // Each control byte is to appear as a backslash, an x and two hex digits. The bytes c2 9b are
  // UTF-8 for U+009B, a control character that some terminals obey like escape and a bracket, so
  // both are escaped. The bytes c3 a9 are an ordinary accented letter and pass unchanged.
  const struct {
    std::vector<std::string> args;
    std::string shown;
  } cases[] = {
      {{"--headless", "--keys", "1:esc", "--frob\x1b[2Jnicate"}, "'--frob\\x1b[2Jnicate'"},
      {{"--headless", "--keys", "1:esc", "--screenshot", "/nowhere/a\nb\x7f\xc2\x9b.png"},
       "/nowhere/a\\x0ab\\x7f\\xc2\\x9b.png"},
      {{"--headless", "--keys", "1:\x1b]0;title\x07"}, "'1:\\x1b]0;title\\x07'"},
      {{"--headless", "--keys", "1:esc", "--screenshot", "/nowhere/caf\xc3\xa9.png"}, "caf\xc3\xa9.png"},  // text stays
  };
  for (const auto& c : cases) {
    const BinaryResult result = RunVgademo(c.args);
    // The table mixes refused options with pictures that cannot be written, so the status is only
    // required to be a failure.
    EXPECT_NE(result.status, 0);
    EXPECT_TRUE(Has(result.err, c.shown)) << result.err;
    const std::string line = result.err.substr(0, result.err.size() - 1);
    // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20, so the
    // test for zero or more keeps the accented letter out. The newline that ends the message was
    // cut off above; one inside it would be counted.
    EXPECT_EQ(std::count_if(line.begin(), line.end(), [](char b) { return b >= 0 && b < 0x20; }), 0) << result.err;
    EXPECT_EQ(result.err.back(), '\n');
  }
}

// The program copied away from its window module runs headless as before,
// and asked for a window says that it has none to load, with a status of
// its own: no display is at fault.
TEST(HeadlessRun, AProgramWithoutItsWindowModuleSaysSo) {
  const std::string alone = ScratchDir() + "alone/vgademo";
  std::filesystem::create_directories(ScratchDir() + "alone");
  // Without overwrite_existing a copy left by an earlier run would make copy_file throw.
  std::filesystem::copy_file(VGADEMO_BINARY, alone, std::filesystem::copy_options::overwrite_existing);
  // Standard error is merged into the pipe, so the text holds whatever the program says on either
  // stream. The arguments go through the shell as they stand, so they are split at spaces.
  const auto run = [&](const std::string& args) {
    std::string text;
    std::FILE* pipe = popen((alone + " " + args + " 2>&1").c_str(), "r");
    char buffer[512];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit status, so it has to be decoded. A program killed
    // by a signal gives -1, which matches neither expected status.
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, text);
  };
  EXPECT_EQ(run("--headless --keys 1:esc").first, 0);
  const auto [status, said] = run("--window");
  EXPECT_EQ(status, 5) << said;
  // Either message is accepted because a build may have been made without a window at all. The
  // status is 5 in both cases.
  EXPECT_TRUE(Has(said, "vgademo: cannot load the window module") || Has(said, "this build has no window")) << said;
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
  // A day has 8,640,000 hundredths, so the clock runs from 0 to 8639999. At three polls each,
  // polls 3, 6 and 9 move it on: to 8639999, round to 0, and to 1.
  const std::int32_t expected[] = {8639998, 8639998, 8639998, 8639999, 8639999, 8639999, 0, 0, 0, 1};
  // Each round follows the order of a real poll: the time is read, the keys due are filled in, and
  // then the poll is reported as done. Polls count from 1, hence p + 1.
  for (std::uint64_t p = 0; p < std::size(expected); ++p) {
    EXPECT_EQ(platform.TimeOfDayHundredths(), expected[p]) << "after " << p << " polls";
    platform.FillTypeAhead(buffer);
    platform.AfterPoll(p + 1);
  }

  // With default options the clock stands still however many polls pass, at 4320000 hundredths,
  // which is noon.
  HeadlessPlatform still(HeadlessOptions{});
  for (std::uint64_t p = 1; p < 100; ++p) still.AfterPoll(p);
  EXPECT_EQ(still.TimeOfDayHundredths(), 4320000);
}

TEST(HeadlessKeys, EnterJustBeforeTheirPollInScriptOrder) {
  std::string error;
  // The script is deliberately out of order. Keys are sorted by their poll, while those for the
  // same poll keep the order they were written in: a first, then b, F1 and escape.
  auto keys = ParseKeyScript("2:b,1:a,2:f1,2:esc", error);
  ASSERT_TRUE(keys) << error;
  HeadlessOptions options;
  options.keys = *keys;
  options.maxPolls = 100;
  HeadlessPlatform platform(options);
  TypeAhead buffer;
  platform.FillTypeAhead(buffer);  // before poll 1
  // The size is asserted before anything is popped, since the results of Pop are used without a
  // check. The a is taken out here so that the three counted later are those of poll 2 alone.
  ASSERT_EQ(buffer.size(), 1u);
  EXPECT_EQ(buffer.Pop()->character, 'a');
  platform.AfterPoll(1);
  platform.FillTypeAhead(buffer);  // before poll 2
  ASSERT_EQ(buffer.size(), 3u);
  EXPECT_EQ(buffer.Pop()->character, 'b');
  EXPECT_EQ(buffer.Pop()->scan, 59);
  EXPECT_EQ(buffer.Pop()->character, 27);
}

// The names --help lists, their runs (a-z, f1-f12) spelt out.
std::set<std::string> ListedKeyNames() {
  std::set<std::string> names;
  std::istringstream words(KeyNames());
  for (std::string word; words >> word;) {
    // A dash at index 1 marks a run of single characters such as a-z. Otherwise the part before
    // the first digit is the prefix: in f1-f12 it is f, the first number is read between the
    // prefix and the dash, and the last after the dash and the repeated prefix, giving 1 and 12.
    const std::size_t dash = word.find('-');
    if (dash == std::string::npos) {
      names.insert(word);
    } else if (dash == 1) {
      for (char c = word[0]; c <= word[2]; ++c) names.insert(std::string(1, c));
    } else {
      const std::string prefix = word.substr(0, word.find_first_of("0123456789"));
      const int first = std::stoi(word.substr(prefix.size(), dash - prefix.size()));
      const int last = std::stoi(word.substr(dash + 1 + prefix.size()));
      for (int n = first; n <= last; ++n) names.insert(prefix + std::to_string(n));
    }
  }
  return names;
}

TEST(HeadlessKeys, NamesGiveTheirPcCodes) {
  const std::set<std::string> listed = ListedKeyNames();
  struct Case {
    const char* name;
    KeyEntry key;
  };
  // An entry holds a character and a scan code, one of them zero. F1 to F10 run from 59 to 68, but
  // F11 and F12 do not follow on; they are 133 and 134.
  for (const Case& c : {Case{"a", {'a', 0}},     {"z", {'z', 0}},      {"0", {'0', 0}},     {"space", {32, 0}},
                        {"enter", {13, 0}},      {"tab", {9, 0}},      {"backspace", {8, 0}}, {"esc", {27, 0}},
                        {"f1", {0, 59}},         {"f10", {0, 68}},     {"f11", {0, 133}},   {"f12", {0, 134}},
                        {"up", {0, 72}},         {"down", {0, 80}},    {"left", {0, 75}},   {"right", {0, 77}},
                        {"home", {0, 71}},       {"end", {0, 79}},     {"pgup", {0, 73}},   {"pgdn", {0, 81}},
                        {"ins", {0, 82}},        {"del", {0, 83}}}) {
    EXPECT_EQ(KeyByName(c.name), c.key) << c.name;
    EXPECT_EQ(listed.count(c.name), 1u) << c.name << " is missing from the names --help lists";
  }
  // Names match whole and in lower case only, so near misses such as escape for esc are unknown.
  for (const char* bad : {"A", "f13", "escape", "", "aa", "F1"}) EXPECT_FALSE(KeyByName(bad)) << bad;
  // Together with the count above this checks both directions: the tested names are in the help,
  // and each name in the help is one the program accepts.
  for (const std::string& name : listed) EXPECT_TRUE(KeyByName(name)) << name << " is listed but unknown";
}

TEST(HeadlessKeys, AnEscapeIsTakenWhenItsTurnInTheBufferComes) {
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "1:a,";
  const std::string lastPoll = std::to_string(std::numeric_limits<std::uint64_t>::max());
  const std::string lastPollMade = std::to_string(std::numeric_limits<std::uint64_t>::max() - 1);
  // One key is taken per poll, so an escape waits one poll for each key ahead of it. After fifteen
  // keys at poll 1, fourteen are left when the escape arrives for poll 2, and it is taken at 2 +
  // 14 = 16. If a b takes the free place first, the escape is dropped. By poll 20 the buffer has
  // long been emptied, so an escape due then is taken at once.
  const struct {
    std::string script;
    // No value means that the run would not end by an escape, whether the script has none, it is
    // dropped, or its turn comes too late.
    std::optional<std::uint64_t> taken;
  } cases[] = {
      {"1:esc", 1},
      {"3:a,9:esc", 9},
      {"3:a,3:esc", 4},  // behind the a
      {"3:a,9:b", std::nullopt},
      {fifteen + "1:esc", std::nullopt},  // the sixteenth key at one poll is dropped
      {fifteen + "2:esc", 16},            // poll 1 took one: room for one more, behind fourteen
      {fifteen + "2:b,2:esc", std::nullopt},
      {fifteen + "2:b,20:esc", 20},
      {lastPoll + ":esc", std::nullopt},  // the counter's last value: no run gets there
      {lastPollMade + ":esc", std::numeric_limits<std::uint64_t>::max() - 1},
      {lastPollMade + ":a," + lastPollMade + ":esc", std::nullopt},  // its turn would come after the last poll
  };
  for (const auto& c : cases) {
    std::string error;
    const auto keys = ParseKeyScript(c.script, error);
    ASSERT_TRUE(keys) << error;
    EXPECT_EQ(PollTakingEscape(*keys), c.taken) << c.script;
  }
}

}  // namespace
}  // namespace vgademo::testing
