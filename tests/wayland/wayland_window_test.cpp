// The window as a native Wayland client (no XWayland: the program has no X
// display) under weston and sway, both drawing in software as on a machine
// without a GPU: it opens full screen and in a window that fits the output
// with its decorations, sharp at the scale rule in the default palette; keys
// move on (the compositor tells the title), Escape and a close end it with
// 0, what it shows from damage alone is the whole picture, the fault screen
// waits for a key, a compositor that goes away ends the run with status 3,
// its outputs written, it runs under a limit on the address space, and
// --display N names an output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/common/picture.h"
#include "support/pictures.h"
#include "support/run_binary.h"
#include "support/sanitizers.h"
#include "support/wayland_session.h"
#include "window/frozen_screen.h"

namespace vgademo::testing {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// weston's output is the 1280x960 that a 2x window once overflowed; sway's
// is taller, so that the full screen has a border.
struct Output {
  int width, height;
};
Output OutputOf(CompositorKind kind) { return kind == CompositorKind::Weston ? Output{1280, 960} : Output{1280, 1024}; }

class WaylandWindow : public ::testing::TestWithParam<CompositorKind> {
 protected:
  void SetUp() override {
    compositor_.emplace(GetParam(), OutputOf(GetParam()).width, OutputOf(GetParam()).height);
    if (!compositor_->error().empty()) GTEST_FAIL() << compositor_->error();
  }
  Compositor& compositor() { return *compositor_; }
  bool weston() const { return GetParam() == CompositorKind::Weston; }

 private:
  std::optional<Compositor> compositor_;
};

// Where the bright colours (white aside: the pointer is white) show: the window's
// place, found from the specks effect 4 scatters over all of it.
PictureRect Specks(const Image& image) {
  static const std::set<std::uint32_t> kBright = {0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55};
  int left = image.width, top = image.height, right = -1, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (!kBright.count(image.at(x, y))) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  return {left, top, right - left + 1, bottom - top + 1};
}

// Shots until effect 4's specks cover a picture about `width` x `height`
// (a few pixels at its edges may have none yet); the last shot's place.
PictureRect WaitForSpecks(const Compositor& compositor, int width, int height) {
  PictureRect place{};
  for (int shot = 0; shot < 60; ++shot) {
    const auto image = compositor.Screenshot();
    if (image) place = Specks(*image);
    if (image && place.width > width - 40 && place.width <= width && place.height > height - 40 &&
        place.height <= height) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return place;
}

TEST_P(WaylandWindow, FullScreenShowsThePaletteSharplyAndKeysMoveOn) {
  // At 2x: all of weston's 1280x960; on sway's 1280x1024, a black border of
  // 32 rows above and below.
  const Output output = OutputOf(GetParam());
  const PictureRect place = FitPicture(output.width, output.height, PictureScale::Fill);
  const std::set<std::uint32_t> palette = DefaultColours();
  WaylandRun run(compositor(), {"--start", "4", "--report"}, {"-s", "5000", "a", "-s", "2500", "-k", "Escape"});
  ASSERT_TRUE(compositor().WaitForTitle("vgademo: 4 ")) << run.demo->ErrSoFar();
  std::set<std::uint32_t> seen;
  for (int shot = 0; shot < 30 && seen.size() < 16; ++shot) {
    const auto image = compositor().Screenshot();
    ASSERT_TRUE(image) << "no screenshot";
    ASSERT_EQ(image->width, output.width);
    ASSERT_EQ(image->height, output.height);
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        const std::uint32_t colour = image->at(x, y);
        if (y < place.y || y >= place.y + place.height) {
          ASSERT_EQ(colour, 0u) << "border at " << x << "," << y;
          continue;
        }
        ASSERT_TRUE(palette.count(colour)) << std::hex << colour << " at " << std::dec << x << "," << y;
        // Each screen pixel a whole 2x2 block: nearest neighbour.
        ASSERT_EQ(colour, image->at(x - x % 2, y - (y - place.y) % 2)) << "at " << x << "," << y;
        seen.insert(colour);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(seen.size(), 16u);
  if (weston()) compositor().Press({"a"});
  EXPECT_TRUE(compositor().WaitForTitle("vgademo: 5 "));
  if (weston()) compositor().Press({"Escape"});
  ASSERT_EQ(run.demo->Wait(30), 0) << run.demo->err();
  EXPECT_TRUE(Has(run.demo->out(), "\"end\": \"escape\"")) << run.demo->out();
  EXPECT_EQ(ReportNumber(run.demo->out(), "effect"), 5);
}

// weston: a window at the largest whole scale that leaves its title bar on
// the output too (1x there: 2x fills it whole), Alt+Enter to full screen and
// back, and a click on its close button. sway tiles it over the output and
// closes it with its kill command.
TEST_P(WaylandWindow, AWindowFitsTheOutputAndClosingEndsWithStatusZero) {
  const Output output = OutputOf(GetParam());
  WaylandRun run(compositor(), {"--window", "--start", "4", "--report"});
  ASSERT_TRUE(compositor().WaitForTitle("vgademo: 4 ")) << run.demo->ErrSoFar();
  if (weston()) {
    PictureRect place = WaitForSpecks(compositor(), 640, 480);
    ASSERT_TRUE(place.width > 600 && place.width <= 640 && place.height > 440 && place.height <= 480)
        << place.x << "," << place.y << " " << place.width << "x" << place.height;
    // Its title bar above it, on the output.
    EXPECT_GE(place.y, 20);
    compositor().Press({"alt+Return"});
    const PictureRect full = WaitForSpecks(compositor(), output.width, output.height);
    EXPECT_GT(full.height, output.height - 40) << "not full screen";
    compositor().Press({"alt+Return"});
    place = WaitForSpecks(compositor(), 640, 480);
    ASSERT_LE(place.height, 480) << "still full screen";
    // The close button ends the title bar, in the window's top right corner.
    compositor().Click(place.x + place.width - 12, place.y - 12);
  } else {
    const PictureRect place = WaitForSpecks(compositor(), output.width, output.width * 3 / 4);
    EXPECT_GT(place.width, output.width - 40) << "the window does not fill its tile";
    ASSERT_TRUE(compositor().CloseWindow());
  }
  ASSERT_EQ(run.demo->Wait(30), 0) << run.demo->err();
  EXPECT_TRUE(Has(run.demo->out(), "\"end\": \"window-closed\"")) << run.demo->out();
}

// The program's own buffers take turns, each drawn only where the screen
// changed since it was last sent: the output, presented from damage alone,
// must equal the screen scaled afresh when the probe stops drawing. In
// fills and palette changes, and unpaced specks.
TEST_P(WaylandWindow, TheOutputShowsTheWholePictureOfTheScreen) {
  const struct {
    const char* effect;
    const char* speed;
  } cases[] = {{"3", "8"}, {"4", "max"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("effect ") + c.effect + " at speed " + c.speed);
    const std::string frozen = ScratchDir() + "wayland_frozen_" + NameOf(GetParam()) + c.effect + ".screen";
    std::filesystem::remove(frozen);
    WaylandRun run(compositor(), {"--freeze-to", frozen, "--speed", c.speed, "--start", c.effect}, {},
                   VGADEMO_WINDOW_PROBE);
    // The probe's window keeps the program's name alone.
    ASSERT_TRUE(compositor().WaitForTitle("vgademo")) << run.demo->ErrSoFar();
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));  // frames drawn from damage alone
    run.demo->Signal(SIGUSR1);
    const auto screen = ReadFrozenScreen(frozen);
    ASSERT_TRUE(screen) << "no screen written";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the last damage presented
    const auto image = compositor().Screenshot();
    ASSERT_TRUE(image);
    EXPECT_EQ(DifferenceFromWhole(*image, *screen), "");
    run.demo->Signal(SIGTERM);
    EXPECT_EQ(run.demo->Wait(30), 128 + SIGTERM) << run.demo->err();
  }
}

TEST_P(WaylandWindow, TheFaultScreenWaitsForAKey) {
  WaylandRun run(compositor(), {"--fault-at-poll", "30", "--window", "--speed", "max"}, {"-s", "5000", "-k", "space"},
                 VGADEMO_WINDOW_PROBE);
  ASSERT_TRUE(run.demo->WaitForErr("Hit any key to return to system")) << run.demo->ErrSoFar();
  ASSERT_TRUE(run.demo->Alive());
  // Past the fault screen's start, which sets aside the keys before it.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  if (weston()) compositor().Press({"space"});
  EXPECT_EQ(run.demo->Wait(30), 1) << run.demo->err();
}

TEST_P(WaylandWindow, ACompositorThatGoesEndsTheRunWithStatus3AndItsOutputs) {
  const std::string screenshot = ScratchDir() + "wayland_lost_" + NameOf(GetParam()) + ".png";
  std::filesystem::remove(screenshot);
  WaylandRun run(compositor(), {"--window", "--report", "--screenshot", screenshot});
  ASSERT_TRUE(compositor().WaitForTitle("vgademo: 1 ")) << run.demo->ErrSoFar();
  compositor().Stop();
  ASSERT_EQ(run.demo->Wait(30), 3) << run.demo->err();
  EXPECT_TRUE(Has(run.demo->err(), "lost the Wayland display")) << run.demo->err();
  EXPECT_TRUE(Has(run.demo->out(), "\"end\": \"display-lost\"")) << run.demo->out();
  EXPECT_FALSE(ReadPng(screenshot).empty()) << "no screenshot written";
}

// Without a GPU no GL driver is loaded, which would crash under a limit on
// the address space (at 2 GiB still): the window runs under one.
TEST_P(WaylandWindow, TheWindowRunsUnderAnAddressSpaceLimit) {
  if (kSanitized) GTEST_SKIP() << "AddressSanitizer runs under no address-space limit";
  constexpr std::uint64_t kLimit = 300ull * 1024 * 1024;
  WaylandRun run(compositor(), {"--as=" + std::to_string(kLimit), VGADEMO_BINARY, "--window", "--report"},
                 {"-s", "4000", "-k", "Escape"}, "prlimit");
  ASSERT_TRUE(compositor().WaitForTitle("vgademo: 1 ")) << run.demo->ErrSoFar();
  if (weston()) compositor().Press({"Escape"});
  EXPECT_EQ(run.demo->Wait(30), 0) << run.demo->err();
  EXPECT_TRUE(Has(run.demo->out(), "\"end\": \"escape\"")) << run.demo->out();
}

// Two outputs side by side: --display 2 puts the full screen on the second,
// as the desktop numbers them; a third is refused, naming the option.
TEST(WaylandMonitors, DisplayNPutsTheFullScreenOnThatOutput) {
  for (const CompositorKind kind : {CompositorKind::Weston, CompositorKind::Sway}) {
    SCOPED_TRACE(NameOf(kind));
    Compositor compositor(kind, 640, 480, 2);
    ASSERT_EQ(compositor.error(), "");
    RunningDemo refused({"--display", "3"}, compositor.clientEnvironment());
    EXPECT_EQ(refused.Wait(30), 2);
    EXPECT_TRUE(Has(refused.err(), "option --display 3: ")) << refused.err();
    WaylandRun run(compositor, {"--display", "2", "--start", "4", "--speed", "max"});
    ASSERT_TRUE(compositor.WaitForTitle("vgademo: 4 ")) << run.demo->ErrSoFar();
    PictureRect place{};
    for (int shot = 0; shot < 50 && !(place.x >= 640 && place.width > 600); ++shot) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (const auto image = compositor.Screenshot(); image && image->width == 1280) place = Specks(*image);
    }
    EXPECT_TRUE(place.x >= 640 && place.width > 600 && place.width <= 640)
        << place.x << "," << place.y << " " << place.width << "x" << place.height;
    run.demo->Signal(SIGTERM);
    EXPECT_EQ(run.demo->Wait(30), 128 + SIGTERM) << run.demo->err();
  }
}

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandWindow, ::testing::Values(CompositorKind::Weston, CompositorKind::Sway),
                         [](const auto& param) { return std::string(NameOf(param.param)); });

}  // namespace
}  // namespace vgademo::testing
