// Recordings decoded back with giflib: the last frame is the run's last
// screen, the delays add up to its classic time, palette changes show where
// they happen, and the same command gives the same bytes.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/recording.h"
#include "platform/headless/headless_platform.h"
#include "sequencer/sequencer.h"
#include "services/classic_time.h"
#include "support/classic_run.h"
#include "support/pictures.h"
#include "support/stand_in_platforms.h"
#include "support/run_binary.h"
#include "support/sanitizers.h"

namespace vgademo::testing {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int Sum(const std::vector<int>& delays) {
  int sum = 0;
  for (const int delay : delays) sum += delay;
  return sum;
}

TEST(Recording, ShowsTheRunToItsLastScreenInItsClassicTime) {
  const std::string dir = ScratchDir();
  const struct {
    const char* name;
    std::string keys;
    std::uint64_t maxPolls;
  } cases[] = {
      {"escape in effect 3", "2:a,3:a,4000:esc", 0},
      {"max-polls in effect 5", "2:a,3:a,4:a,5:a", 6000},
      {"palette shades of effect 3", "2:a,3:a", 30000},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--headless", "--keys", c.keys, "--record", dir + "run.gif", "--screenshot",
                                     dir + "run.png"};
    HeadlessOptions options;
    std::string error;
    options.keys = *ParseKeyScript(c.keys, error);
    if (c.maxPolls != 0) {
      args.insert(args.end(), {"--max-polls", std::to_string(c.maxPolls)});
      options.maxPolls = c.maxPolls;
    }
    const BinaryResult result = RunVgademo(args);
    ASSERT_EQ(result.status, 0) << c.name << ": " << result.err;
    const auto gif = DecodeGif(dir + "run.gif");
    ASSERT_TRUE(gif) << c.name;
    EXPECT_EQ(gif->width, 640);
    EXPECT_EQ(gif->height, 480);
    EXPECT_EQ(gif->last, ReadPng(dir + "run.png")) << c.name;
    EXPECT_NEAR(Sum(gif->delays), ClassicMicrosOf(options) / 10'000, 1) << c.name;

    const std::string first = ReadFile(dir + "run.gif");
    ASSERT_EQ(RunVgademo(args).status, 0);
    EXPECT_EQ(ReadFile(dir + "run.gif"), first) << c.name << ": the same command, the same bytes";
  }
}

// Long runs of every effect, a thousand frames or more each where the effect
// changes the screen that often: no frame stands under two hundredths
// (viewers show a shorter delay as a slow default). Effect 1's row is the
// 250 000 polls where a frame time was once taken twice.
TEST(Recording, EveryEffectsFramesStandAtLeastTwoHundredths) {
  const std::string path = ScratchDir() + "long.gif";
  const std::uint64_t polls[] = {250'000, 9'000, 9'000, 40'000, 12'000, 4'000,
                                 12'000,  12'000, 5'000, 12'000, 20'000, 9'000};
  // A tenth under the sanitizers, which slow the program many times over.
  const std::uint64_t share = kSanitized ? 10 : 1;
  for (int effect = 1; effect <= 12; ++effect) {
    const std::uint64_t maxPolls = static_cast<std::uint64_t>(effect - 1) + polls[effect - 1] / share;
    const BinaryResult result = RunVgademo({"--headless", "--start", std::to_string(effect), "--max-polls",
                                            std::to_string(maxPolls), "--record", path});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto gif = DecodeGif(path);
    ASSERT_TRUE(gif) << effect;
    ASSERT_GT(gif->delays.size(), 20u / share) << effect;
    const auto shortest = std::min_element(gif->delays.begin(), gif->delays.end());
    EXPECT_GE(*shortest, 2) << "effect " << effect << ", frame " << shortest - gif->delays.begin() << " of "
                            << gif->delays.size();
  }
}

// The frame clock against steps of every size, on displays of several
// refresh rates, a change at every step and ends at every distance from a
// frame time: each delay at least two hundredths, their sum the time within
// a hundredth, and the last frame the last screen.
TEST(Recording, TheFrameClockNeverTakesAFrameTimeTwice) {
  const std::string path = ScratchDir() + "clock.gif";
  for (const int hertz : {60, 50, 75, 144, 1000}) {
    for (const std::uint64_t step : {std::uint64_t{240}, std::uint64_t{1'001}, std::uint64_t{33'333},
                                     std::uint64_t{133'333}, std::uint64_t{133'334}, std::uint64_t{250'001}}) {
      for (const std::uint64_t steps : {1u, 2u, 3u, 7u, 40u, 41u}) {
        std::string error;
        auto recording = Recording::Create(path, {}, hertz, error);
        ASSERT_TRUE(recording) << error;
        auto screen = std::make_unique<Screen>();
        for (std::uint64_t i = 0; i < steps; ++i) {
          screen->pixels[i % screen->pixels.size()] = static_cast<std::uint8_t>(1 + i % 15);
          recording->Charge(*screen, step);
        }
        ASSERT_TRUE(recording->Finish(*screen, error)) << error;
        const auto gif = DecodeGif(path);
        ASSERT_TRUE(gif);
        const std::string named = std::to_string(hertz) + " Hz, " + std::to_string(steps) + " steps of " +
                                  std::to_string(step) + " quarter µs";
        if (gif->delays.size() > 1) {
          EXPECT_GE(*std::min_element(gif->delays.begin(), gif->delays.end()), 2) << named;
        }
        EXPECT_NEAR(Sum(gif->delays), static_cast<double>(step * steps) / 40'000, 1) << named;
        for (std::uint64_t i = 0; i < steps; ++i) EXPECT_NE(gif->last[i], 0u) << named << ": every change shows";
      }
    }
  }
}

// A run ended by a signal still closes a whole GIF, ending on its screen.
TEST(Recording, ASignalClosesTheRecording) {
  const std::string dir = ScratchDir();
  RunConditions conditions;
  conditions.signal = SIGTERM;
  conditions.signalAfter = std::chrono::milliseconds(300);
  const BinaryResult result = RunVgademo({"--headless", "--keys", "2:a,3:a,4:a", "--max-polls", "2000000000",
                                          "--record", dir + "signal.gif", "--screenshot", dir + "signal.png"},
                                         conditions);
  EXPECT_EQ(result.status, 128 + SIGTERM) << result.err;
  const auto gif = DecodeGif(dir + "signal.gif");
  ASSERT_TRUE(gif);
  EXPECT_EQ(gif->last, ReadPng(dir + "signal.png"));
}

// Killed outright, a recording leaves nothing behind: its file has no name
// until it is whole.
TEST(Recording, AKilledRecordingLeavesNothing) {
  const std::string dir = ScratchDir() + "vgademo_killed/";
  std::filesystem::create_directories(dir);
  RunConditions conditions;
  conditions.signal = SIGKILL;
  conditions.signalAfter = std::chrono::milliseconds(500);
  const BinaryResult result = RunVgademo(
      {"--headless", "--keys", "2:a", "--max-polls", "2000000000", "--record", dir + "killed.gif"}, conditions);
  EXPECT_EQ(result.status, 128 + SIGKILL) << result.err;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 0);
}

// An effect may recolour without drawing: the frame after the change shows
// the new colour everywhere the attribute stands, and frames before it the
// old one. Enlarged, every pixel is a square of its colour.
TEST(Recording, APaletteChangeShowsInTheFrameWhereItHappened) {
  for (const int scale : {1, 3}) {
    const std::string path = ScratchDir() + "palette.gif";
    std::string error;
    RecordingOptions options;
    options.scale = scale;
    auto recording = Recording::Create(path, options, Recording::kHeadlessRefreshHertz, error);
    ASSERT_TRUE(recording) << error;
    auto screen = std::make_unique<Screen>();
    screen->pixels.fill(0);
    for (int x = 100; x < 200; ++x) screen->pixels[240 * kScreenWidth + x] = 4;
    constexpr std::uint64_t kFrame = 4 * 40'000;  // 40 ms of classic time
    recording->Charge(*screen, kFrame);
    screen->palette[4] = {0, 63, 0};
    recording->Charge(*screen, kFrame);
    recording->Charge(*screen, kFrame);
    ASSERT_TRUE(recording->Finish(*screen, error)) << error;

    const auto gif = DecodeGif(path);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->width, 640 * scale);
    // A screen pixel's top left and bottom right corners in a frame.
    const auto at = [&](const Picture& frame, int x, int y, int corner) {
      return frame[static_cast<std::size_t>((y * scale + corner) * gif->width + x * scale + corner)];
    };
    EXPECT_EQ(at(gif->first, 150, 240, 0), 0xAA0000u);  // the default red
    EXPECT_EQ(at(gif->last, 150, 240, 0), 0x00FF00u);
    EXPECT_EQ(at(gif->last, 150, 240, scale - 1), 0x00FF00u);
    EXPECT_EQ(at(gif->last, 150, 239, scale - 1), 0u);
    int hundredths = 0;
    for (const int delay : gif->delays) hundredths += delay;
    EXPECT_EQ(hundredths, 12);
  }
}

TEST(Recording, FailuresLeaveNoPartialFile) {
  const std::string dir = ScratchDir() + "vgademo_record/";
  std::filesystem::create_directories(dir + "sub.gif");
  const BinaryResult toDirectory = RunVgademo({"--headless", "--max-polls", "100", "--record", dir + "sub.gif"});
  EXPECT_EQ(toDirectory.status, 4);
  EXPECT_NE(toDirectory.err.find("is a directory"), std::string::npos) << toDirectory.err;

  const std::string mount = ScratchDir() + "vgademo_record_tiny";
  std::filesystem::create_directories(mount);
  if (std::system(("mount -t tmpfs -o size=64k tmpfs " + mount + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no small tmpfs can be mounted here (needs root)";
  }
  const BinaryResult full =
      RunVgademo({"--headless", "--keys", "2:a,3:a", "--max-polls", "30000", "--record", mount + "/full.gif", "--report"});
  const auto entries = std::distance(std::filesystem::directory_iterator(mount), {});
  std::system(("umount " + mount).c_str());
  EXPECT_EQ(full.status, 4);
  EXPECT_NE(full.err.find("No space left on device; the recording stops, the run goes on"), std::string::npos)
      << "told when it happens: " << full.err;
  EXPECT_NE(full.out.find("\"end\": \"max-polls\""), std::string::npos) << "the run goes on to its end";
  EXPECT_EQ(entries, 0);
}

TEST(Recording, BadScalesAndLimitsAreRefused) {
  for (const std::vector<std::string>& args : {
           std::vector<std::string>{"--record", "x.gif", "--record-scale", "0"},
           {"--record", "x.gif", "--record-scale", "9"},
           {"--record", "x.gif", "--record-scale", "1.5"},
           {"--record", "x.gif", "--record-scale", "-2"},
           {"--record", "x.gif", "--record-scale"},
           {"--record-scale", "2"},
           {"--record", "x.gif", "--record-limit", "0"},
           {"--record", "x.gif", "--record-limit", "1.5G"},
           {"--record", "x.gif", "--record-limit", "12T"},
           {"--record", "x.gif", "--record-limit", "G"},
           {"--record", "x.gif", "--record-limit", "-5M"},
           {"--record", "x.gif", "--record-limit", "18446744073709552G"},
           {"--record-limit", "5M"},
       }) {
    std::vector<std::string> run = {"--headless", "--max-polls", "10"};
    run.insert(run.end(), args.begin(), args.end());
    const BinaryResult result = RunVgademo(run);
    EXPECT_EQ(result.status, 2) << args.back();
    const std::string option = args[args.size() >= 3 ? 2 : 0];
    EXPECT_NE(result.err.find(option), std::string::npos) << result.err;
  }
}

// At its limit the recording stops, says so, and stays a whole GIF within
// the limit; the run goes on to its end. A limit that cannot hold even the
// first frame is a recording that could not be written.
TEST(Recording, ALimitStopsTheRecordingThere) {
  const std::string path = ScratchDir() + "limited.gif";
  const BinaryResult limited = RunVgademo(
      {"--headless", "--keys", "2:a", "--max-polls", "100000", "--record", path, "--record-limit", "200K", "--report"});
  EXPECT_EQ(limited.status, 0) << limited.err;
  EXPECT_NE(limited.err.find("stopped at its limit of 200000 bytes"), std::string::npos) << limited.err;
  EXPECT_NE(limited.out.find("\"end\": \"max-polls\""), std::string::npos);
  EXPECT_LE(std::filesystem::file_size(path), 200'000u);
  EXPECT_GT(std::filesystem::file_size(path), 150'000u) << "frames up to the limit";
  const auto gif = DecodeGif(path);
  ASSERT_TRUE(gif);
  EXPECT_GT(gif->delays.size(), 10u);

  std::remove(path.c_str());
  const BinaryResult tiny =
      RunVgademo({"--headless", "--keys", "2:a", "--max-polls", "1000", "--record", path, "--record-limit", "50"});
  EXPECT_EQ(tiny.status, 4);
  EXPECT_NE(tiny.err.find("cannot hold the first frame"), std::string::npos) << tiny.err;
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace vgademo::testing
