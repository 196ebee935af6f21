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
#include "probe_setup.h"
#include "support/run_binary.h"
#include "support/xvfb_session.h"

namespace vgademo::testing {
namespace {

std::optional<Screen> ReadFrozenScreen(const std::string& path) {
  for (int wait = 0; wait < 100 && !std::filesystem::exists(path); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::ifstream in(path, std::ios::binary);
  Screen screen;
  in.read(reinterpret_cast<char*>(screen.pixels.data()), static_cast<std::streamsize>(screen.pixels.size()));
  for (Rgb6& c : screen.palette) in.read(reinterpret_cast<char*>(&c), 3);
  if (!in) return std::nullopt;
  return screen;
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
    std::optional<Image> image;
    for (int shot = 0; shot < 40 && !(image && image->width == width && image->height == height); ++shot) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      image = Screenshot(run.display, *run.window);
    }
    ASSERT_TRUE(image && image->width == width && image->height == height) << "the window did not take its size";
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // frames drawn from damage alone
    run.demo->Signal(SIGUSR1);
    const auto screen = ReadFrozenScreen(frozen);
    ASSERT_TRUE(screen) << "no screen written";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the last damage presented
    image = Screenshot(run.display, *run.window);
    ASSERT_TRUE(image && image->width == width && image->height == height);

    const PictureRect place = FitPicture(width, height, PictureScale::Fill);
    std::vector<std::uint32_t> whole(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    ScaledPicture(place.width, place.height)
        .Draw(*screen, whole.data() + place.y * width + place.x, static_cast<std::size_t>(width));
    int differing = 0;
    std::string first;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t want = whole[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu, got = image->at(x, y);
        if (want == got) continue;
        if (differing++ == 0) {
          char text[96];
          std::snprintf(text, sizeof text, "%d,%d shows %06x, not %06x", x, y, got, want);
          first = text;
        }
      }
    }
    EXPECT_EQ(differing, 0) << "first at " << first;
    run.demo->Signal(SIGTERM);
    EXPECT_EQ(run.demo->Wait(), 128 + SIGTERM) << run.demo->err();
  }
}

}  // namespace
}  // namespace vgademo::testing
