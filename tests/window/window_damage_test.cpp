// What the window shows, presented frame by frame from the damage alone,
// is the whole picture of the screen: the probe stops drawing on a signal
// and writes out its screen, and a shot of the window, border and all,
// must equal that screen scaled afresh, pixel for pixel. At a whole scale
// and at fractional ones after a resize, paced and unpaced, in effects of
// fills, lines, palette changes, specks and circles.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/common/picture.h"
#include "frozen_screen.h"
#include "probe_setup.h"
#include "support/run_binary.h"
#include "support/xvfb_session.h"

namespace vgademo::testing {
namespace {

// Waits until the window has this size; its shot then.
std::optional<Image> ShotAtSize(const WindowRun& run, int width, int height) {
  std::optional<Image> image;
  for (int shot = 0; shot < 40 && !(image && image->width == width && image->height == height); ++shot) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    image = Screenshot(run.display, *run.window);
  }
  return image && image->width == width && image->height == height ? image : std::nullopt;
}

TEST(WindowDamage, TheWindowShowsTheWholePictureOfTheScreen) {
  const struct {
    const char* effect;
    const char* speed;
    int width, height;  // 0: the window's own size, 1280x960
  } cases[] = {
      {"1", "4", 0, 0},       {"3", "8", 1000, 700}, {"4", "max", 1100, 825},
      {"8", "4", 1279, 959},  {"2", "max", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("effect ") + c.effect + " at speed " + c.speed + " in " + std::to_string(c.width) + "x" +
                 std::to_string(c.height));
    const std::string frozen = ScratchDir() + "vgademo_frozen_" + c.effect + ".screen";
    std::filesystem::remove(frozen);
    WindowRun run({"--freeze-to", frozen, "--window", "--speed", c.speed, "--start", c.effect}, ProbeSetup());
    ASSERT_TRUE(run.up()) << run.why();
    const int width = c.width ? c.width : 1280, height = c.height ? c.height : 960;
    if (c.width) run.demo->Xdotool({"windowsize", std::to_string(*run.window), std::to_string(width), std::to_string(height)});
    ASSERT_TRUE(ShotAtSize(run, width, height)) << "the window did not take its size";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // frames drawn from damage alone
    run.demo->Signal(SIGUSR1);
    const auto screen = ReadFrozenScreen(frozen);
    ASSERT_TRUE(screen) << "no screen written";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the last damage presented
    const auto image = Screenshot(run.display, *run.window);
    ASSERT_TRUE(image && image->width == width && image->height == height);
    EXPECT_EQ(DifferenceFromWhole(*image, *screen), "");
    run.demo->Signal(SIGTERM);
    EXPECT_EQ(run.demo->Wait(), 128 + SIGTERM) << run.demo->err();
  }
}

// Covered, the window loses its picture (the server keeps no copy); with
// the drawing stopped no damage follows, so only the whole picture drawn
// again at once when it is uncovered puts it back.
TEST(WindowDamage, UncoveredTheWindowShowsTheWholePictureAtOnce) {
  const std::string frozen = ScratchDir() + "vgademo_frozen_uncovered.screen";
  std::filesystem::remove(frozen);
  WindowRun run({"--freeze-to", frozen, "--window", "--speed", "4", "--start", "9"}, ProbeSetup());
  ASSERT_TRUE(run.up()) << run.why();
  run.demo->Xdotool({"windowsize", std::to_string(*run.window), "1000", "700"});
  ASSERT_TRUE(ShotAtSize(run, 1000, 700)) << "the window did not take its size";
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  run.demo->Signal(SIGUSR1);
  const auto screen = ReadFrozenScreen(frozen);
  ASSERT_TRUE(screen) << "no screen written";
  {
    TestWindow cover(run.display, VirtualDisplay::kWidth, VirtualDisplay::kHeight);
    ASSERT_NE(cover.id(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const auto image = Screenshot(run.display, *run.window);
  ASSERT_TRUE(image && image->width == 1000 && image->height == 700);
  EXPECT_EQ(DifferenceFromWhole(*image, *screen), "");
  run.demo->Signal(SIGTERM);
  EXPECT_EQ(run.demo->Wait(), 128 + SIGTERM) << run.demo->err();
}

}  // namespace
}  // namespace vgademo::testing
