// The fast drawing and conversion paths against plain references that set
// one pixel at a time: every line, box and circle of a seeded or exhaustive
// set drawn both ways must leave the same screen and count the same pixels.
#include "services/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/common/picture.h"
#include "services/services.h"
#include "support/midpoint_circle.h"
#include "support/stand_in_platforms.h"

namespace vgademo {
namespace {

constexpr int kMaxX = kScreenWidth - 1;
constexpr int kMaxY = kScreenHeight - 1;

std::uint32_t PlainPixel(Screen& screen, int x, int y, std::uint8_t attribute) {
  if (x < 0 || x > kMaxX || y < 0 || y > kMaxY) return 0;
  screen.pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] = attribute;
  return 1;
}

// Bresenham with both steps decided at every pixel, each pixel visited once
// in order from the first end to the second.
template <typename Visit>
void PlainPath(int x1, int y1, int x2, int y2, Visit visit) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    visit(x1, y1);
    if (x1 == x2 && y1 == y2) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x1 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y1 += sy;
    }
  }
}

// Plain Bresenham; ends on the screen.
std::uint32_t PlainLine(Screen& screen, int x1, int y1, int x2, int y2, std::uint8_t attribute) {
  std::uint32_t count = 0;
  PlainPath(x1, y1, x2, y2, [&](int x, int y) { count += PlainPixel(screen, x, y, attribute); });
  return count;
}

// Every pixel of the box that can be on the screen, one at a time.
std::uint32_t PlainFill(Screen& screen, int x1, int y1, int x2, int y2, std::uint8_t attribute) {
  std::uint32_t count = 0;
  for (int y = std::max(std::min(y1, y2), -1); y <= std::min(std::max(y1, y2), kScreenHeight); ++y) {
    for (int x = std::max(std::min(x1, x2), -1); x <= std::min(std::max(x1, x2), kScreenWidth); ++x)
      count += PlainPixel(screen, x, y, attribute);
  }
  return count;
}

std::uint32_t PlainCircle(Screen& screen, int x, int y, int r, std::uint8_t attribute) {
  std::uint32_t count = 0;
  testing::ForEachMidpointPoint(x, y, r, [&](int px, int py) { count += PlainPixel(screen, px, py, attribute); });
  return count;
}

// Two screens with the same noisy background, one drawn on by the plain
// reference, the other by the fast path; every drawing must leave them equal.
class Twin {
 public:
  Twin() {
    std::mt19937 noise(7);
    for (std::uint8_t& p : plain_->pixels) p = static_cast<std::uint8_t>(noise() % kAttributeCount);
    *fast_ = *plain_;
  }

  template <typename Plain, typename Fast>
  void Draw(const std::string& what, Plain plain, Fast fast) {
    const std::uint32_t expected = plain(*plain_);
    const std::uint32_t counted = fast(*fast_);
    if (counted != expected) ADD_FAILURE() << what << ": counted " << counted << " pixels, not " << expected;
    if (fast_->pixels == plain_->pixels) return;
    for (std::size_t i = 0; i < plain_->pixels.size(); ++i) {
      if (fast_->pixels[i] != plain_->pixels[i]) {
        ADD_FAILURE() << what << ": pixel (" << i % kScreenWidth << ", " << i / kScreenWidth << ") is "
                      << int{fast_->pixels[i]} << ", not " << int{plain_->pixels[i]};
        break;
      }
    }
    *fast_ = *plain_;  // one report per fault, not one per later drawing
  }

 private:
  std::unique_ptr<Screen> plain_ = std::make_unique<Screen>();
  std::unique_ptr<Screen> fast_ = std::make_unique<Screen>();
};

std::string Describe(const char* shape, std::initializer_list<int> values) {
  std::ostringstream text;
  text << shape;
  for (const int v : values) text << ' ' << v;
  return text.str();
}

std::uint8_t AttributeFor(int i) { return static_cast<std::uint8_t>(1 + i % (kAttributeCount - 1)); }

void DrawLine(Twin& twin, int x1, int y1, int x2, int y2, std::uint8_t attribute) {
  twin.Draw(
      Describe("line", {x1, y1, x2, y2}), [&](Screen& s) { return PlainLine(s, x1, y1, x2, y2, attribute); },
      [&](Screen& s) { return raster::Line(s, x1, y1, x2, y2, attribute); });
}

TEST(RasterFastPaths, LinesMatchPlainBresenham) {
  Twin twin;
  int i = 0;
  // Every line of up to 48 pixels each way from starts in the middle and at
  // the corners, where the row and column runs meet the buffer's ends.
  for (const auto& [x, y] : {std::pair{320, 240}, {0, 0}, {kMaxX, kMaxY}, {kMaxX, 0}, {0, kMaxY}}) {
    for (int dy = -48; dy <= 48; ++dy) {
      for (int dx = -48; dx <= 48; ++dx) {
        const int x2 = x + dx, y2 = y + dy;
        if (x2 >= 0 && x2 <= kMaxX && y2 >= 0 && y2 <= kMaxY) DrawLine(twin, x, y, x2, y2, AttributeFor(i++));
      }
    }
  }
  // Long ones anywhere on the screen, and whole rows and columns.
  std::mt19937 seeded(11);
  for (int n = 0; n < 3000; ++n) {
    const int x1 = static_cast<int>(seeded() % kScreenWidth), y1 = static_cast<int>(seeded() % kScreenHeight);
    const int x2 = static_cast<int>(seeded() % kScreenWidth), y2 = static_cast<int>(seeded() % kScreenHeight);
    DrawLine(twin, x1, y1, x2, y2, AttributeFor(n));
  }
  DrawLine(twin, 0, kMaxY, kMaxX, kMaxY, 3);
  DrawLine(twin, kMaxX, kMaxY, kMaxX, 0, 4);
}

// Every slope a line on the screen can have, at its full length: the lines
// from one corner to every pixel, and from the other corners to a spread of
// pixels for the other directions. Each is drawn on a blank screen in its
// own colour and must cover its plain path, which the walk along it blanks
// again; a pixel set off the path stays, and shows on the screen at the end.
TEST(RasterFastPaths, LinesOfEverySlopeMatchPlainBresenham) {
  auto screen = std::make_unique<Screen>();
  screen->pixels.fill(0);
  int n = 0;
  for (const auto& [x1, y1, stride] : {std::tuple{0, 0, 1}, {kMaxX, kMaxY, 7}, {kMaxX, 0, 7}, {0, kMaxY, 7}}) {
    for (int y2 = 0; y2 <= kMaxY; y2 += stride) {
      for (int x2 = 0; x2 <= kMaxX; x2 += stride) {
        const std::uint8_t attribute = AttributeFor(n++);
        const std::uint32_t counted = raster::Line(*screen, x1, y1, x2, y2, attribute);
        std::uint32_t covered = 0;
        PlainPath(x1, y1, x2, y2, [&](int x, int y) {
          covered += screen->at(x, y) == attribute;
          screen->pixels[static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x)] = 0;
        });
        const auto length = static_cast<std::uint32_t>(std::max(std::abs(x2 - x1), std::abs(y2 - y1)) + 1);
        ASSERT_EQ(covered, length) << Describe("line", {x1, y1, x2, y2});
        ASSERT_EQ(counted, length) << Describe("line", {x1, y1, x2, y2});
      }
    }
  }
  EXPECT_TRUE(std::all_of(screen->pixels.begin(), screen->pixels.end(), [](std::uint8_t p) { return p == 0; }));
}

TEST(RasterFastPaths, FillsMatchPlainFill) {
  Twin twin;
  int i = 0;
  const auto fill = [&](int x1, int y1, int x2, int y2) {
    const std::uint8_t attribute = AttributeFor(i++);
    twin.Draw(
        Describe("box", {x1, y1, x2, y2}), [&](Screen& s) { return PlainFill(s, x1, y1, x2, y2, attribute); },
        [&](Screen& s) { return raster::Fill(s, x1, y1, x2, y2, attribute); });
  };
  // Every width across each size of store, at every alignment, against both
  // sides of the screen and in the last rows of the buffer.
  for (int width = 1; width <= 80; ++width) {
    for (int offset = 0; offset < 16; ++offset) {
      fill(100 + offset, 50, 100 + offset + width - 1, 50 + offset % 3);
      fill(kMaxX - offset - width + 1, kMaxY - offset % 3, kMaxX - offset, kMaxY);
    }
    fill(0, 200, width - 1, 200 + width);
  }
  fill(0, 0, kMaxX, kMaxY);
  fill(0, 100, kMaxX, 100);
  fill(-50, 300, 700, 310);  // full width once cut
  // Corners in either order, partly or wholly off the screen.
  std::mt19937 seeded(13);
  const auto coordinate = [&](int size) { return static_cast<int>(seeded() % (2 * size)) - size / 2; };
  for (int n = 0; n < 3000; ++n)
    fill(coordinate(kScreenWidth), coordinate(kScreenHeight), coordinate(kScreenWidth), coordinate(kScreenHeight));
}

TEST(RasterFastPaths, CirclesMatchPlainMidpoint) {
  Twin twin;
  int i = 0;
  const auto circle = [&](int x, int y, int r) {
    const std::uint8_t attribute = AttributeFor(i++);
    twin.Draw(
        Describe("circle", {x, y, r}), [&](Screen& s) { return PlainCircle(s, x, y, r, attribute); },
        [&](Screen& s) { return raster::Circle(s, x, y, r, attribute); });
  };
  // Every small radius wholly inside, just touching each edge and just
  // crossing it, and around corners and centres off the screen.
  for (int r = 0; r <= 70; ++r) {
    circle(320, 240, r);
    for (const int reach : {r, r - 1}) {
      circle(reach, 240, r);
      circle(kMaxX - reach, 240, r);
      circle(320, reach, r);
      circle(320, kMaxY - reach, r);
    }
    circle(0, 0, r);
    circle(kMaxX + 5, kMaxY + 5, r);
  }
  std::mt19937 seeded(17);
  for (int n = 0; n < 1500; ++n) {
    const int x = static_cast<int>(seeded() % 1000) - 180, y = static_cast<int>(seeded() % 800) - 160;
    circle(x, y, static_cast<int>(seeded() % 320));
  }
}

// A coordinate by the plain path: a whole ext, checked against 32 bits,
// then its low 16 bits; nullopt where it overflows.
std::optional<int> PlainCoordinate(ext value) {
  const ext whole = RoundToWhole(value);
  if (!(whole >= INT32_MIN && whole <= INT32_MAX)) return std::nullopt;
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(whole)) & 0xFFFFu);
}

// The line the services draw: cut to the screen, then plain Bresenham.
void PlainClippedLine(Screen& screen, int x1, int y1, int x2, int y2, std::uint8_t attribute) {
  if (raster::ClipLine(x1, y1, x2, y2)) PlainLine(screen, x1, y1, x2, y2, attribute);
}

// Coordinates of every kind: on and off the screen, halves and near halves,
// wrapping at 16 bits, near the 32-bit limits, huge, NaN and infinite.
ext AnyCoordinate(std::mt19937& seeded) {
  const int n = static_cast<int>(seeded() % 1400) - 380;
  switch (seeded() % 16) {
    case 0: return ext(n) + 0.5f;
    case 1: return ext(n) - 0.4999f;
    case 2: return ext(n) + 65536 * static_cast<int>(seeded() % 5 + 1);
    case 3: return ext(INT32_MAX) + static_cast<float>(static_cast<int>(seeded() % 5) - 2) * 0.5f;
    case 4: return ext(INT32_MIN) + static_cast<float>(static_cast<int>(seeded() % 5) - 2) * 0.5f;
    case 5: return ext(static_cast<std::int32_t>(seeded())) * 1e6f;
    case 6: return std::numeric_limits<float>::quiet_NaN();
    case 7: return (seeded() & 1 ? 1 : -1) * ext(std::numeric_limits<float>::infinity());
    default: return n;
  }
}

// Requests through the services with any coordinates and colours leave the
// screen the plain path leaves, pixel by pixel, and fault as it does (a
// fault before anything is drawn).
TEST(RasterFastPaths, RequestsMatchThePlainPath) {
  testing::QuietPlatform platform;
  auto services = std::make_unique<Services>(platform);
  services->SetScreenMode();
  auto plain = std::make_unique<Screen>(services->screen());
  std::mt19937 seeded(19);
  for (int n = 0; n < 6000; ++n) {
    const ext x1 = AnyCoordinate(seeded), y1 = AnyCoordinate(seeded), x2 = AnyCoordinate(seeded), y2 = AnyCoordinate(seeded);
    const int colour = static_cast<int>(seeded() % 40) - 20;
    const std::uint8_t attribute = AttributeOf(colour);
    const auto c1 = PlainCoordinate(x1), d1 = PlainCoordinate(y1), c2 = PlainCoordinate(x2), d2 = PlainCoordinate(y2);
    const int request = n % 5;
    // The circle's radius: mostly small, sometimes negative, half-way, NaN or too large.
    const ext radius = seeded() % 4 != 0 ? ext(static_cast<int>(seeded() % 300)) : AnyCoordinate(seeded) / 2;
    std::optional<Fault> expected;
    if (!c1 || !d1 || ((request < 3) && (!c2 || !d2))) {
      expected = Fault::Overflow;
    } else if (request == 0) {
      PlainClippedLine(*plain, *c1, *d1, *c2, *d2, attribute);
    } else if (request == 1) {
      PlainClippedLine(*plain, *c1, *d1, *c2, *d1, attribute);
      PlainClippedLine(*plain, *c2, *d1, *c2, *d2, attribute);
      PlainClippedLine(*plain, *c2, *d2, *c1, *d2, attribute);
      PlainClippedLine(*plain, *c1, *d2, *c1, *d1, attribute);
    } else if (request == 2) {
      PlainFill(*plain, *c1, *d1, *c2, *d2, attribute);
    } else if (request == 3) {
      const ext whole = RoundToWhole(radius);
      if (SignBit(radius) || IsNan(radius) || colour < -1 || whole > INT16_MAX) {
        expected = Fault::IllegalFunctionCall;
      } else {
        PlainCircle(*plain, *c1, *d1, static_cast<int>(whole), attribute);
      }
    } else {
      PlainPixel(*plain, *c1, *d1, attribute);
    }
    std::optional<Fault> raised;
    try {
      switch (request) {
        case 0: services->DrawLine(x1, y1, x2, y2, colour); break;
        case 1: services->DrawBox(x1, y1, x2, y2, colour); break;
        case 2: services->FillBox(x1, y1, x2, y2, colour); break;
        case 3: services->DrawCircle(x1, y1, radius, colour); break;
        default: services->PlotPixel(x1, y1, colour); break;
      }
    } catch (const FaultRaised& fault) {
      raised = fault.fault;
    }
    const auto what = [&] {
      return "request " + std::to_string(request) + " at (" + std::to_string(static_cast<float>(x1)) + ", " +
             std::to_string(static_cast<float>(y1)) + ", " + std::to_string(static_cast<float>(x2)) + ", " +
             std::to_string(static_cast<float>(y2)) + ") radius " + std::to_string(static_cast<float>(radius));
    };
    ASSERT_EQ(raised, expected) << what();
    ASSERT_TRUE(services->screen().pixels == plain->pixels) << what();
  }
}

// Every supported conversion gives what the portable loop gives, for every
// byte a pixel can hold and every level of every channel of every attribute,
// into rows with a gap after them that it must leave alone.
TEST(PaletteConversion, ShufflesMatchThePortableLoop) {
  constexpr std::size_t kPitch = kScreenWidth + 24;
  constexpr std::uint32_t kGap = 0x12345678u;
  auto screen = std::make_unique<Screen>();
  for (std::size_t i = 0; i < screen->pixels.size(); ++i)
    screen->pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 640);
  std::vector<std::uint32_t> portable(kPitch * kScreenHeight, kGap), converted(kPitch * kScreenHeight, kGap);
  const auto conversions = SupportedConversions();
  ASSERT_EQ(conversions.front(), Conversion::Portable);
  for (int level = 0; level < 64; ++level) {
    for (int a = 0; a < kAttributeCount; ++a) {
      screen->palette[static_cast<std::size_t>(a)] = {static_cast<std::uint8_t>((level + a) % 64),
                                                      static_cast<std::uint8_t>((level + 2 * a + 1) % 64),
                                                      static_cast<std::uint8_t>((level + 3 * a + 2) % 64)};
    }
    ConvertScreen(*screen, portable.data(), kPitch, Conversion::Portable);
    for (const Conversion conversion : conversions) {
      ConvertScreen(*screen, converted.data(), kPitch, conversion);
      ASSERT_EQ(converted, portable) << "conversion " << static_cast<int>(conversion) << ", level " << level;
    }
  }
  // The default conversion is one of them; the portable loop shows each
  // pixel's colour and leaves the gaps alone.
  ConvertScreen(*screen, converted.data(), kPitch);
  EXPECT_EQ(converted, portable);
  const auto colours = ArgbColours(screen->palette);
  EXPECT_EQ(portable[kPitch * 3 + 5], colours[screen->at(5, 3) & 0x0F]);
  EXPECT_EQ(portable[kPitch * 3 + kScreenWidth], kGap);
  EXPECT_EQ(portable.back(), kGap);
}

}  // namespace
}  // namespace vgademo
