// Damage never loses a change, and the picture drawn from the damage alone
// is the whole picture. A watching platform compares the screen with its
// copy at every frame: each pixel whose attribute or colour changed must lie
// in a marked tile. Beside it, pictures at whole, fractional and smaller
// scales are kept up to date from the damage only, and must equal the whole
// picture drawn afresh, pixel for pixel. Over random request streams and the
// recorded replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/run.h"
#include "platform/common/picture.h"
#include "platform/headless/headless_platform.h"
#include "recorded_runs.h"
#include "services/classic_time.h"
#include "services/services.h"
#include "support/stand_in_platforms.h"

namespace vgademo {
namespace {

// Whole, fractional up and down, and places no whole multiple fits.
const std::vector<PictureRect> kPlaces = {
    {0, 0, 640, 480}, {0, 0, 1280, 960}, {0, 0, 1920, 1440}, FitPicture(1366, 768, PictureScale::Fill),
    {0, 0, 1000, 750}, {0, 0, 800, 600}, {0, 0, 1707, 1280}, {0, 0, 320, 240}, {0, 0, 500, 333},
};
// For the long recorded runs: one whole scale, one fractional up, one down.
const std::vector<PictureRect> kFewPlaces = {{0, 0, 1280, 960}, FitPicture(1366, 768, PictureScale::Fill), {0, 0, 500, 333}};

class DamageWatch final : public testing::ClassicFrames {
 public:
  DamageWatch(Platform& inner, double frameMicros, const std::vector<PictureRect>& places)
      : ClassicFrames(inner, frameMicros) {
    for (const PictureRect& place : places) {
      pictures_.emplace_back(place.width, place.height);
      shown_.emplace_back(static_cast<std::size_t>(place.width) * static_cast<std::size_t>(place.height));
      pictures_.back().Draw(copy_, shown_.back().data(), static_cast<std::size_t>(place.width));
    }
  }

  // Checks the screen against the copy, and draws the damage into each picture.
  void Frame(const Screen& screen, const Damage& damage) override {
    ++frames_;
    bool recoloured[kAttributeCount];
    bool anyRecoloured = false;
    for (std::size_t a = 0; a < kAttributeCount; ++a) {
      recoloured[a] = screen.palette[a] != copy_.palette[a];
      anyRecoloured = anyRecoloured || recoloured[a];
    }
    for (int y = 0; y < kScreenHeight && lost_.size() < 5; ++y) {
      const std::uint8_t* now = &screen.pixels[static_cast<std::size_t>(y) * kScreenWidth];
      const std::uint8_t* before = &copy_.pixels[static_cast<std::size_t>(y) * kScreenWidth];
      if (!anyRecoloured && std::equal(now, now + kScreenWidth, before)) continue;
      for (int x = 0; x < kScreenWidth; ++x) {
        if ((now[x] != before[x] || recoloured[now[x] & 15]) && !damage.Covers(x, y)) {
          lost_.push_back("frame " + std::to_string(frames_) + ": " + std::to_string(x) + "," + std::to_string(y));
          break;
        }
      }
    }
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
      pictures_[i].Draw(screen, damage, shown_[i].data(), static_cast<std::size_t>(pictures_[i].width()));
    }
    damagedPixels_ += static_cast<std::uint64_t>(damage.Pixels());
    copy_.pixels = screen.pixels;
    copy_.palette = screen.palette;
  }

  // Each picture against the whole picture of the screen: where the first
  // differing pixel is, or "".
  std::string Differences(const Screen& screen) {
    std::string found;
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
      const int width = pictures_[i].width(), height = pictures_[i].height();
      std::vector<std::uint32_t> whole(shown_[i].size());
      pictures_[i].Draw(screen, whole.data(), static_cast<std::size_t>(width));
      const auto mismatch = std::mismatch(whole.begin(), whole.end(), shown_[i].begin());
      if (mismatch.first == whole.end()) continue;
      const auto at = mismatch.first - whole.begin();
      found += std::to_string(width) + "x" + std::to_string(height) + " differs at " + std::to_string(at % width) + "," +
               std::to_string(at / width) + "; ";
    }
    return found;
  }

  const std::vector<std::string>& lost() const { return lost_; }
  std::uint64_t frames() const { return frames_; }
  double damagedPerFrame() const { return frames_ ? static_cast<double>(damagedPixels_) / static_cast<double>(frames_) : 0; }

 private:
  Screen copy_;
  std::vector<ScaledPicture> pictures_;
  std::vector<std::vector<std::uint32_t>> shown_;
  std::vector<std::string> lost_;
  std::uint64_t frames_ = 0;
  std::uint64_t damagedPixels_ = 0;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Coordinates on the screen, just off it, and anywhere in the 16-bit range.
// Whole numbers a single holds exactly, as the effects' variables are.
float Coordinate(std::mt19937& random, int size) {
  switch (random() % 4) {
    case 0: return static_cast<float>(static_cast<int>(random() % 65536) - 32768);
    case 1: return static_cast<float>(static_cast<int>(random() % (3 * size)) - size);
    default: return static_cast<float>(random() % static_cast<unsigned>(size));
  }
}

TEST(Damage, RandomRequestsLoseNoChangeAndThePictureFromDamageIsWhole) {
  for (const double frameMicros : {0.0, 16'667.0}) {
    testing::QuietPlatform quiet;
    DamageWatch watch(quiet, frameMicros, kPlaces);
    Services s(watch);
    s.SetScreenMode();
    std::mt19937 random(frameMicros == 0 ? 27 : 72);
    const auto colour = [&] { return static_cast<int>(random() % 18) - 1; };
    for (int request = 0; request < 3000; ++request) {
      const float x1 = Coordinate(random, kScreenWidth), y1 = Coordinate(random, kScreenHeight);
      const float x2 = Coordinate(random, kScreenWidth), y2 = Coordinate(random, kScreenHeight);
      switch (random() % 12) {
        case 0: case 1: case 2: s.DrawLine(x1, y1, x2, y2, colour()); break;
        case 3: s.DrawBox(x1, y1, x2, y2, colour()); break;
        case 4: s.FillBox(x1, y1, x2, y2, colour()); break;
        case 5: s.DrawCircle(x1, y1, random() % 24, colour()); break;
        case 6: s.DrawCircle(x1, y1, random() % 800, colour()); break;
        case 7: s.DrawCircle(x1, y1, random() % 32768, colour()); break;
        case 8: case 9: s.PlotPixel(x1, y1, colour()); break;
        case 10: s.SetPalette(static_cast<int>(random() % 16), static_cast<std::int32_t>(random() % 64) * 0x010101); break;
        default: request % 5 ? s.ResetPalette() : s.ClearScreen(); break;
      }
      if (frameMicros == 0 && request % 97 == 0) {
        ASSERT_EQ(watch.Differences(s.screen()), "") << "request " << request;
      }
    }
    watch.FrameNow(s.screen());
    EXPECT_EQ(Joined(watch.lost()), "");
    EXPECT_EQ(watch.Differences(s.screen()), "");
  }
}

// The tiles a request marks stay close to the pixels it sets: a long
// diagonal line or a large circle marks a small part of the screen.
TEST(Damage, MarksLittleMoreThanTheShape) {
  struct Case {
    const char* name;
    void (*draw)(Services&);
    int mostPixels;
  } cases[] = {
      {"diagonal line", [](Services& s) { s.DrawLine(0, 0, 639, 479, 15); }, 60 * 3 * 128},
      {"steep line", [](Services& s) { s.DrawLine(300, 0, 340, 479, 15); }, 60 * 2 * 128},
      {"circle", [](Services& s) { s.DrawCircle(320, 240, 200, 15); }, 640 * 480 / 4},
      {"box outline", [](Services& s) { s.DrawBox(100, 100, 500, 400, 15); }, 640 * 480 / 4},
      {"pixel", [](Services& s) { s.PlotPixel(5, 5, 15); }, 128},
      {"unchanged palette", [](Services& s) { s.ResetPalette(); }, 0},
  };
  for (const Case& c : cases) {
    struct Marks final : testing::QuietPlatform {
      int pixels = 0;
      void AfterRequest(const Screen& screen, Request, std::uint32_t) override { pixels = screen.damage.Pixels(); }
    } marks;
    Services s(marks);
    s.SetScreenMode();
    c.draw(s);
    EXPECT_LE(marks.pixels, c.mostPixels) << c.name;
    EXPECT_EQ(marks.pixels == 0, c.mostPixels == 0) << c.name;
  }
}

class RecordedRun : public ::testing::TestWithParam<std::string> {};

TEST_P(RecordedRun, LosesNoChangeAndThePictureFromDamageIsWhole) {
  std::string error;
  const auto line = ParseCommandLine(testing::ReplayArguments(GetParam()), error);
  ASSERT_TRUE(line) << error;
  HeadlessPlatform headless(line->headlessOptions);
  DamageWatch watch(headless, 1e6 / Recording::kHeadlessRefreshHertz, kFewPlaces);
  const auto run = std::make_unique<vgademo::Run>(watch, *line, nullptr);
  run->Go();
  watch.FrameNow(run->services->screen());
  EXPECT_EQ(Joined(watch.lost()), "");
  EXPECT_EQ(watch.Differences(run->services->screen()), "");
  EXPECT_GT(watch.frames(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Replays, RecordedRun, ::testing::ValuesIn(testing::ReplayNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

}  // namespace
}  // namespace vgademo
