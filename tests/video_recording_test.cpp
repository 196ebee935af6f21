// Videos read back by Debian's ffprobe and ffmpeg: what the container says
// (codec, size, rate, frame count, duration, colour), the last frame decoded
// against the run's screenshot scaled as the window scales it, the same
// bytes from the same command, and the endings and refusals.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "support/classic_run.h"
#include "support/pictures.h"
#include "support/run_binary.h"
#include "support/videos.h"

namespace vgademo::testing {
namespace {

// Errors between two pictures, taken channel by channel. The mean tolerates a few bad edges in a
// lossy picture, while the largest catches a single wrong channel and so can prove exact equality.
struct Difference {
  double mean = 0;  // of every channel, 0..255
  int largest = 0;
};

// Pixels are compared by index, so `b` needs at least as many as `a`. Each holds three 8-bit
// channels in its low 24 bits; anything above is ignored. For one pixel 0x102030 against 0x102233
// the channels differ by 3, 2 and 0: the sum is 5, the mean 5/3 and the largest 3.
Difference Compare(const Picture& a, const Picture& b) {
  Difference difference;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
      sum += d;
      difference.largest = std::max(difference.largest, d);
    }
  }
  // Three channels a pixel make the divisor; without the guard two empty pictures would give 0/0,
  // which is NaN.
  difference.mean = a.empty() ? 0 : sum / (3.0 * static_cast<double>(a.size()));
  return difference;
}

// Effects 2 and 3 with a few seconds of each: lines, fans and palette shades.
constexpr const char* kKeys = "2:a,600:a";
// Bounds both the computed length in ClassicSeconds and the recorded run, so the two describe the
// same stretch of program time.
constexpr std::uint64_t kPolls = 1400;

// The length a video should have, worked out from the same keys and poll limit as the command line
// instead of being measured from a recording. ClassicMicrosOf answers in microseconds, hence the
// division.
double ClassicSeconds() {
  HeadlessOptions options;
  std::string error;
  options.keys = *ParseKeyScript(kKeys, error);
  options.maxPolls = kPolls;
  return ClassicMicrosOf(options) / 1e6;
}

TEST(Video, EachFormatHoldsTheRunAtItsRateSizeAndColours) {
  const std::string dir = ScratchDir();
  // Worked out once for all cases: they share keys and polls, and their options change only how
  // the run is recorded.
  const double seconds = ClassicSeconds();
  const struct {
    std::string file;
    std::vector<std::string> options;
    const char* codec;
    int width, height, fps;
    const char* pixels;
    // Chooses the expected colour tags, an exact or a tolerant picture comparison, and whether the
    // command is run a second time.
    bool lossless;
  } cases[] = {
      {"default.mp4", {}, "h264", 1920, 1080, 60, "yuv420p", false},
      {"small.webm", {"--record-size", "320x200", "--record-fps", "50"}, "vp9", 320, 200, 50, "yuv420p", false},
      {"lossless.mp4", {"--record-size", "800x600", "--record-fps", "30", "--record-quality", "lossless"}, "h264", 800,
       600, 30, "gbrp", true},
  };
  for (const auto& c : cases) {
    const std::string path = dir + c.file;
    // Kept in a variable because the repeat run below must pass exactly the same command, output
    // path included.
    std::vector<std::string> args = {"--headless", "--keys", kKeys, "--max-polls", std::to_string(kPolls),
                                     "--record", path, "--screenshot", dir + "last.png"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const BinaryResult result = RunVgademo(args);
    ASSERT_EQ(result.status, 0) << c.file << ": " << result.err;
    EXPECT_NE(result.err.find("x real time"), std::string::npos) << "the headless run says its speed: " << result.err;

    auto probed = ProbeVideo(path);
    EXPECT_EQ(probed["codec_name"], c.codec) << c.file;
    EXPECT_EQ(probed["width"], std::to_string(c.width)) << c.file;
    EXPECT_EQ(probed["height"], std::to_string(c.height)) << c.file;
    EXPECT_EQ(probed["r_frame_rate"], std::to_string(c.fps) + "/1") << c.file;
    EXPECT_EQ(probed["pix_fmt"], c.pixels) << c.file;
    // Limited-range BT.709, tagged as such; the lossless picture full-range RGB.
    EXPECT_EQ(probed["color_space"], c.lossless ? "gbr" : "bt709") << c.file;
    // In ffprobe's words "pc" is full range and "tv" is limited range.
    EXPECT_EQ(probed["color_range"], c.lossless ? "pc" : "tv") << c.file;
    EXPECT_EQ(probed["color_primaries"], "bt709") << c.file;
    // The count of frames actually read also tells LastVideoFrame which frame to decode.
    const int frames = std::atoi(probed["nb_read_frames"].c_str());
    // One frame either way is allowed, since the run need not end on a whole frame time. A run of
    // 10 seconds at 50 frames a second would pass with 499 to 501 frames.
    EXPECT_NEAR(frames, seconds * c.fps, 1) << c.file << ": a frame for each frame time";
    // The tolerance is one frame time, so it follows the rate: 0.02 s at 50 frames a second, about
    // 0.033 s at 30.
    EXPECT_NEAR(std::atof(probed["duration"].c_str()), seconds, 1.0 / c.fps) << c.file;

    const Picture decoded = LastVideoFrame(path, frames, c.width, c.height);
    ASSERT_FALSE(decoded.empty()) << c.file;
    // The screenshot comes from the same run as the video. Every case writes to the same last.png,
    // so it has to be compared before the next run replaces it.
    const Difference off = Compare(decoded, ScaledToVideo(ReadPng(dir + "last.png"), c.width, c.height));
    if (c.lossless) {
      EXPECT_EQ(off.largest, 0) << c.file << ": every pixel as scaled";
    } else {
      // Within two levels of 255 on average; the largest errors stand at edges,
      // where 4:2:0 halves the colour's resolution.
      EXPECT_LT(off.mean, 2.0) << c.file << " (largest " << off.largest << ")";
    }
    if (!c.lossless) {
      // Read before the second run, which writes to the same path; afterwards the first bytes
      // would be gone.
      const std::string first = ReadAll(path);
      ASSERT_EQ(RunVgademo(args).status, 0);
      EXPECT_EQ(ReadAll(path), first) << c.file << ": the same command, the same bytes";
    }
  }
}

// Every ending closes a playable file: a signal ends this one, on its screen.
TEST(Video, ASignalClosesAPlayableFile) {
  const std::string dir = ScratchDir();
  RunConditions conditions;
  conditions.signal = SIGTERM;
  conditions.signalAfter = std::chrono::milliseconds(1500);
  const std::string path = dir + "signal.mp4";
  // The huge poll limit leaves the signal, sent after 1.5 seconds, as what ends the run. Lossless
  // recording is what lets the last frame be checked for equality below.
  const BinaryResult result = RunVgademo({"--headless", "--keys", "2:a,3:a,4:a", "--max-polls", "2000000000", "--record",
                                          path, "--record-size", "640x480", "--record-quality", "lossless",
                                          "--screenshot", dir + "signal.png"},
                                         conditions);
  // SIGTERM is 15 on Linux, so the expected status is 143.
  EXPECT_EQ(result.status, 128 + SIGTERM) << result.err;
  auto probed = ProbeVideo(path);
  const int frames = std::atoi(probed["nb_read_frames"].c_str());
  ASSERT_GT(frames, 0) << result.err;
  EXPECT_EQ(LastVideoFrame(path, frames, 640, 480), ScaledToVideo(ReadPng(dir + "signal.png"), 640, 480));
}

TEST(Video, FailuresLeaveNoPartialFile) {
  const std::string mount = ScratchDir() + "vgademo_video_tiny";
  std::filesystem::create_directories(mount);
  // A file system of 256 KiB gives a real full disk, which the recording soon runs into.
  if (std::system(("mount -t tmpfs -o size=256k tmpfs " + mount + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "no small tmpfs can be mounted here (needs root)";
  }
  const BinaryResult full = RunVgademo(
      {"--headless", "--keys", "2:a", "--max-polls", "3000", "--record", mount + "/full.mp4", "--record-size", "640x480"});
  // Counted while the tmpfs is still mounted: once it is unmounted, the path shows the empty
  // directory beneath and the count would prove nothing.
  const auto entries = std::distance(std::filesystem::directory_iterator(mount), {});
  std::system(("umount " + mount).c_str());
  EXPECT_EQ(full.status, 4);
  EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
  EXPECT_EQ(entries, 0);
}

// Near its limit a video stops, says so, and closes a whole file within it;
// the run goes on to its end.
TEST(Video, StopsNearItsLimitAsAWholeFile) {
  const std::string path = ScratchDir() + "limited.mp4";
  const BinaryResult result = RunVgademo({"--headless", "--start", "5", "--max-polls", "30000", "--record", path,
                                          "--record-size", "640x480", "--record-limit", "5M", "--report"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("--record-limit"), std::string::npos) << result.err;
  // The report counts all the polls asked for, which shows that only the video stopped at the
  // limit.
  EXPECT_NE(result.out.find("\"polls\": 30000"), std::string::npos) << result.out;
  // The M of the limit is decimal: 5,000,000 bytes, not 5,242,880.
  EXPECT_LE(std::filesystem::file_size(path), 5'000'000u);
  // Guards against a file that keeps the limit by holding next to nothing.
  EXPECT_GT(std::atoi(ProbeVideo(path)["nb_read_frames"].c_str()), 60);
}

// An FFmpeg that lacks the encoder: status 4 naming it, before the run, and
// no file left.
TEST(Video, AMissingEncoderIsNamedBeforeTheRun) {
  const std::string dir = ScratchDir() + "vgademo_no_encoder/";
  std::filesystem::create_directories(dir);
  RunConditions conditions;
  conditions.preload = VGADEMO_NO_ENCODERS;
  // Spelling out std::tuple in the first element fixes the list's type; the plain braces after it
  // could not be deduced alone.
  for (const auto& [file, quality, encoder] : {std::tuple{"x.mp4", "standard", "libx264"},
                                               {"x.webm", "standard", "libvpx-vp9"},
                                               {"x.mp4", "lossless", "libx264rgb"}}) {
    const BinaryResult result = RunVgademo(
        {"--headless", "--max-polls", "10", "--report", "--record", dir + file, "--record-quality", quality}, conditions);
    EXPECT_EQ(result.status, 4) << encoder;
    EXPECT_NE(result.err.find(encoder), std::string::npos) << result.err;
    // With --report a run that took place would print to standard output, so empty output shows
    // that it was refused beforehand.
    EXPECT_EQ(result.out, "") << "the run never started";
    // The cases share this directory, so a file left by one would also fail those after it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 0) << encoder;
  }
}

TEST(Video, BadOptionsAreRefusedNamingTheOption) {
  // Each size breaks a single rule where it can: 7682x4320 and 7680x4322 are even on both sides
  // and exceed one bound by two, while 1919x1080 and 1920x1081 are within bounds with one odd
  // side.
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {{"--record", "run.avi"}, "--record"},
      {{"--record", "run"}, "--record"},
      {{"--record", ".mp4"}, "--record"},
      {{"--record", "x.mp4", "--record-size", "0x0"}, "--record-size"},
      {{"--record", "x.mp4", "--record-size", "1919x1080"}, "--record-size"},
      {{"--record", "x.mp4", "--record-size", "1920x1081"}, "--record-size"},
      {{"--record", "x.mp4", "--record-size", "7682x4320"}, "--record-size"},
      {{"--record", "x.mp4", "--record-size", "7680x4322"}, "--record-size"},
      {{"--record", "x.mp4", "--record-size", "-2x480"}, "--record-size"},
      {{"--record", "x.mp4", "--record-size", "1920"}, "--record-size"},
      {{"--record", "x.mp4", "--record-size", "1920x"}, "--record-size"},
      {{"--record", "x.mp4", "--record-size", "1920x1080x2"}, "--record-size"},
      {{"--record", "x.mp4", "--record-fps", "24"}, "--record-fps"},
      {{"--record", "x.mp4", "--record-fps", "60.0"}, "--record-fps"},
      {{"--record", "x.mp4", "--record-quality", "best"}, "--record-quality"},
      {{"--record", "x.webm", "--record-quality", "lossless"}, "--record-quality"},
      {{"--record", "x.gif", "--record-size", "1280x720"}, "--record-size"},
      {{"--record", "x.gif", "--record-fps", "30"}, "--record-fps"},
      {{"--record-quality", "lossless"}, "--record-quality"},
      {{"--record", "x.mp4", "--record-scale", "2"}, "--record-scale"},
  };
  for (const auto& c : cases) {
    // These options are valid by themselves, so a refusal comes from the case's own arguments; ten
    // polls keep a wrongly accepted run short.
    std::vector<std::string> run = {"--headless", "--max-polls", "10"};
    run.insert(run.end(), c.args.begin(), c.args.end());
    const BinaryResult result = RunVgademo(run);
    // Bad usage gives 2, unlike the 4 expected above when recording itself fails.
    EXPECT_EQ(result.status, 2) << c.args.back();
    EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace vgademo::testing
