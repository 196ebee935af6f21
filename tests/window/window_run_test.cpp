// The real window in a private X server: keys move through the effects,
// Escape, a window close and signals end the run, the screen shows the
// default palette sharply scaled, and without a display the program says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <set>
#include <thread>

#include "platform/common/picture.h"
#include "support/pictures.h"
#include "support/videos.h"
#include "support/run_binary.h"
#include "support/sanitizers.h"
#include "support/xvfb_session.h"

namespace vgademo::testing {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(WindowRun, KeysMoveOnAndEscapeEndsWithStatusZero) {
  WindowRun run({"--window", "--speed", "max", "--report"});
  ASSERT_TRUE(run.up()) << run.why();
  // A letter, a function key, a cursor key, Shift alone (no key), Ctrl+C.
  run.demo->Press({"a", "F1", "Left", "shift", "ctrl+c", "Escape"});
  ASSERT_EQ(run.demo->Wait(), 0) << run.demo->err();
  EXPECT_TRUE(Has(run.demo->out(), "\"end\": \"escape\"")) << run.demo->out();
  EXPECT_EQ(ReportNumber(run.demo->out(), "effect"), 5);
  EXPECT_EQ(ReportLastKey(run.demo->out()), std::vector<int>{27});
  // The desktop is as it was: no window is left.
  EXPECT_NE(RunTool({"xdotool", "search", "--name", kWindowTitle}, EnvironmentFor(run.display.name())).status, 0);
}

TEST(WindowRun, HoldingAKeyRacesThroughTheEffects) {
  WindowRun run({"--window", "--speed", "max", "--report"});
  ASSERT_TRUE(run.up()) << run.why();
  run.demo->Hold("space", 1500);  // past the auto-repeat delay
  run.demo->Press({"Escape"});
  ASSERT_EQ(run.demo->Wait(), 0) << run.demo->err();
  EXPECT_GE(ReportNumber(run.demo->out(), "effect").value_or(0), 4) << run.demo->out();
}

TEST(WindowRun, TheScreenShowsTheDefaultPaletteSharplyAtTwiceTheSize) {
  // The 1280x1024 screen takes the picture at twice its size, 1280x960, with a
  // black border above and below; a window opens at that size.
  const std::set<std::uint32_t> palette = DefaultColours();
  constexpr int kScale = 2, kPictureHeight = 960;
  for (const bool fullScreen : {true, false}) {
    std::vector<std::string> args{"--speed", "max"};
    if (!fullScreen) args.push_back("--window");
    const int kTop = fullScreen ? 32 : 0;
    WindowRun run(args);
    ASSERT_TRUE(run.up()) << run.why();
    // Effect 4 scatters specks of fifteen colours and clears only at its start.
    run.demo->Press({"a", "a", "a"});
    std::set<std::uint32_t> seen;
    for (int shot = 0; shot < 40 && seen.size() < 16; ++shot) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const auto image = Screenshot(run.display, *run.window);
      ASSERT_TRUE(image) << "xwd gave no picture";
      ASSERT_EQ(image->width, VirtualDisplay::kWidth);
      ASSERT_EQ(image->height, fullScreen ? VirtualDisplay::kHeight : kPictureHeight);
      seen.clear();
      for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
          const std::uint32_t colour = image->at(x, y);
          ASSERT_TRUE(palette.count(colour)) << std::hex << colour << " at " << std::dec << x << "," << y;
          if (y < kTop || y >= kTop + kPictureHeight) {
            ASSERT_EQ(colour, 0u) << "border at " << x << "," << y;
          } else {
            // Each picture pixel is a whole 2x2 block: nearest-neighbour.
            const int x0 = x - x % kScale, y0 = y - (y - kTop) % kScale;
            ASSERT_EQ(colour, image->at(x0, y0)) << std::hex << colour << " at " << std::dec << x << "," << y;
          }
          seen.insert(colour);
        }
      }
    }
    EXPECT_EQ(seen.size(), 16u) << (fullScreen ? "full screen" : "window");
    run.demo->Press({"Escape"});
    EXPECT_EQ(run.demo->Wait(), 0) << run.demo->err();
  }
}

// A window resized to 1000x700, a fractional 1.46 times the picture's
// height: by default the picture fills it at 4:3, its pixels sharp, each edge
// blended into one screen pixel at most; --scale integer shows it at 1x.
TEST(WindowRun, AResizedWindowFillsItAt4By3OrKeepsAWholeScale) {
  constexpr int kWidth = 1000, kHeight = 700;
  const std::set<std::uint32_t> palette = DefaultColours();
  const struct {
    const char* scale;
    PictureRect place;
  } cases[] = {{"fill", {33, 0, 933, 700}}, {"integer", {180, 110, 640, 480}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    WindowRun run({"--window", "--speed", "max", "--start", "4", "--scale", c.scale});
    ASSERT_TRUE(run.up()) << run.why();
    run.demo->Xdotool({"windowsize", std::to_string(*run.window), std::to_string(kWidth), std::to_string(kHeight)});
    const PictureRect place = c.place;
    ASSERT_EQ(FitPicture(kWidth, kHeight, c.scale == std::string("fill") ? PictureScale::Fill : PictureScale::Integer),
              place);
    // Which rows and columns take one screen pixel alone.
    const auto columns = ScaleTaps(place.width, 640), rows = ScaleTaps(place.height, 480);
    std::optional<Image> image;
    for (int shot = 0; shot < 40 && !(image && image->width == kWidth && image->height == kHeight); ++shot) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      image = Screenshot(run.display, *run.window);
    }
    ASSERT_TRUE(image && image->width == kWidth && image->height == kHeight) << "the window was not resized";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // specks of every colour
    image = Screenshot(run.display, *run.window);
    ASSERT_TRUE(image);
    int blended = 0;
    std::set<std::uint32_t> seen;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::uint32_t colour = image->at(x, y);
        const int px = x - place.x, py = y - place.y;
        if (px < 0 || py < 0 || px >= place.width || py >= place.height) {
          ASSERT_EQ(colour, 0u) << "border at " << x << "," << y;
          continue;
        }
        seen.insert(colour);
        if (palette.count(colour)) continue;
        ++blended;
        // A colour between two of the palette's only where an edge falls.
        ASSERT_TRUE(columns[static_cast<std::size_t>(px)].weight > 0 || rows[static_cast<std::size_t>(py)].weight > 0)
            << std::hex << colour << " at " << std::dec << x << "," << y;
      }
    }
    EXPECT_GE(seen.size(), 16u);
    if (c.place.width == 640) {
      EXPECT_EQ(blended, 0);
    } else {
      EXPECT_GT(blended, 0) << "the edges were not filtered";
    }
    run.demo->Press({"Escape"});
    EXPECT_EQ(run.demo->Wait(), 0) << run.demo->err();
  }
}

// The window's recording is timed by classic costs like the headless one's,
// and ends on the screen the run ended with.
TEST(WindowRun, TheRecordingEndsOnTheLastScreen) {
  const std::string gif = ScratchDir() + "window.gif", png = ScratchDir() + "window.png";
  WindowRun run({"--window", "--speed", "max", "--start", "3", "--record", gif, "--screenshot", png});
  ASSERT_TRUE(run.up()) << run.why();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  run.demo->Press({"Escape"});
  ASSERT_EQ(run.demo->Wait(), 0) << run.demo->err();
  const auto decoded = DecodeGif(gif);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->last, ReadPng(png));
  EXPECT_GT(decoded->delays.size(), 1u);
}

// A video recorded at the window's own pace, ended by closing the window:
// a whole file, whose last frame is the screen the run ended with.
TEST(WindowRun, AVideoEndsOnTheLastScreenWhenTheWindowCloses) {
  const std::string video = ScratchDir() + "window.mp4", png = ScratchDir() + "window.png";
  WindowRun run({"--window", "--start", "2", "--record", video, "--record-size", "640x480", "--record-quality",
                 "lossless", "--screenshot", png});
  ASSERT_TRUE(run.up()) << run.why();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_TRUE(CloseWindow(run.display, *run.window));
  ASSERT_EQ(run.demo->Wait(), 0) << run.demo->err();
  auto probed = ProbeVideo(video);
  EXPECT_EQ(probed["r_frame_rate"], "60/1");
  const int frames = std::atoi(probed["nb_read_frames"].c_str());
  ASSERT_GT(frames, 1) << run.demo->err();
  EXPECT_EQ(LastVideoFrame(video, frames, 640, 480), ScaledToVideo(ReadPng(png), 640, 480));
}

// --cycle moves the window on by itself, and Escape still ends it.
TEST(WindowRun, CycleMovesOnWithNoKeyTyped) {
  // Paced, classic time keeps to the clock's or falls behind it, never ahead:
  // in three seconds a one-second cycle moves on at least once and at most
  // three times, well short of wrapping round the twelve.
  WindowRun run({"--window", "--cycle", "1", "--report"});
  ASSERT_TRUE(run.up()) << run.why();
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  run.demo->Press({"Escape"});
  ASSERT_EQ(run.demo->Wait(), 0) << run.demo->err();
  const double effect = ReportNumber(run.demo->out(), "effect").value_or(0);
  EXPECT_GE(effect, 2) << run.demo->out();
  EXPECT_LE(effect, 4) << run.demo->out();
}

TEST(WindowRun, ClosingTheWindowEndsWithStatusZero) {
  WindowRun run({"--window", "--report"});
  ASSERT_TRUE(run.up()) << run.why();
  ASSERT_TRUE(CloseWindow(run.display, *run.window));
  ASSERT_EQ(run.demo->Wait(), 0) << run.demo->err();
  EXPECT_TRUE(Has(run.demo->out(), "\"end\": \"window-closed\"")) << run.demo->out();
}

TEST(WindowRun, SignalsEndTheRunWithTheirStatus) {
  for (const int number : {SIGINT, SIGTERM}) {
    WindowRun run({"--window", "--report"});  // paced: the signal mostly finds it asleep
    ASSERT_TRUE(run.up()) << run.why();
    run.demo->Signal(number);
    EXPECT_EQ(run.demo->Wait(), 128 + number) << run.demo->err();
    EXPECT_TRUE(Has(run.demo->out(), "\"end\": \"signal\"")) << run.demo->out();
  }
}

// An authority file whose one cookie (MIT-MAGIC-COOKIE-1, for any display)
// no client of the tests has: a server reading it refuses them all.
std::string LockedAuthorityFile() {
  const std::string path = ScratchDir() + "vgademo_locked.auth";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const auto field = [&](const std::string& bytes) {
    out.put(static_cast<char>(bytes.size() >> 8)).put(static_cast<char>(bytes.size() & 0xFF)) << bytes;
  };
  out.put('\xFF').put('\xFF');  // FamilyWild
  field("");
  field("");
  field("MIT-MAGIC-COOKIE-1");
  field("vgademo-cookie-1");
  return path;
}

TEST(WindowRun, WithoutADisplayItSaysWhatToDoAndExitsThree) {
  // No display named at all, one that does not answer, a name that is no
  // display's, one that refuses the program, an X driver asked for with no
  // display, a Wayland display that is not there (with and without the
  // runtime folder libwayland needs), Wayland asked for beside an X display,
  // and drivers that run without showing anything. The one line names what
  // was tried, with the libraries' own words folded in.
  const VirtualDisplay locked(LockedAuthorityFile());
  ASSERT_EQ(locked.error(), "");
  const std::string runtimeDir = ScratchDir();
  const struct {
    std::vector<std::string> assignments;
    const char* says;
  } cases[] = {
      {{}, "no display to open (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
      {{"DISPLAY=:65000"}, "cannot open the X display :65000"},
      {{"DISPLAY=nonsense"}, "cannot open the X display nonsense"},
      {{"DISPLAY=" + locked.name()}, "(Authorization required"},
      {{"SDL_VIDEODRIVER=x11"}, "cannot open an X display with DISPLAY unset"},
      {{"WAYLAND_DISPLAY=vgademo-none", "XDG_RUNTIME_DIR=" + runtimeDir},
       "cannot open the Wayland display vgademo-none"},
      {{"WAYLAND_DISPLAY=vgademo-none", "XDG_RUNTIME_DIR="}, "(error: XDG_RUNTIME_DIR is invalid"},
      {{"SDL_VIDEODRIVER=wayland", "DISPLAY=" + locked.name(), "WAYLAND_DISPLAY=vgademo-none",
        "XDG_RUNTIME_DIR=" + runtimeDir},
       "cannot open the Wayland display vgademo-none ("},
      {{"SDL_VIDEODRIVER=dummy"}, "SDL's video driver dummy (that driver shows nothing)"},
      {{"SDL_VIDEODRIVER=offscreen"}, "SDL's video driver offscreen (that driver shows nothing)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignments.empty() ? "nothing" : c.assignments.front());
    std::vector<std::string> environment = EnvironmentFor(std::nullopt);
    for (const std::string& assignment : c.assignments) environment = With(environment, assignment);
    const ToolResult result = RunTool({VGADEMO_BINARY, "--report"}, environment);
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_EQ(result.err.rfind("vgademo: ", 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(Has(result.err, c.says)) << result.err;
    EXPECT_TRUE(Has(result.err, "; try --headless to run without one\n")) << result.err;
    EXPECT_TRUE(result.out.empty()) << result.out;
  }
}

// A limit on the address space does not crash the window: the renderer is
// chosen without starting a GL driver, which maps gigabytes.
TEST(WindowRun, TheWindowRunsUnderAnAddressSpaceLimit) {
  if (kSanitized) GTEST_SKIP() << "AddressSanitizer runs under no address-space limit";
  constexpr std::uint64_t kMiB = 1024 * 1024;
  for (const std::uint64_t limit : {100 * kMiB, 300 * kMiB, 1024 * kMiB, 2048 * kMiB}) {
    SCOPED_TRACE(std::to_string(limit / kMiB) + " MiB");
    for (const bool fullScreen : {false, true}) {
      RunSetup setup;
      setup.addressSpace = limit;
      std::vector<std::string> args{"--speed", "max", "--report"};
      if (!fullScreen) args.push_back("--window");
      WindowRun run(args, setup);
      ASSERT_TRUE(run.up()) << run.why() << run.demo->ErrSoFar();
      run.demo->Press({"a", "Escape"});
      EXPECT_EQ(run.demo->Wait(), 0) << run.demo->err();
      EXPECT_TRUE(Has(run.demo->out(), "\"end\": \"escape\"")) << run.demo->out();
      EXPECT_EQ(run.demo->err(), "");
    }
  }
}

}  // namespace
}  // namespace vgademo::testing
