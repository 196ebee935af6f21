// The drawing services against the physical limit (memset of the 8-bit
// screen) and against what a program could draw with instead: SDL2 into an
// 8-bit indexed surface (SDL_FillRect(s) and a software renderer, with the
// line method at its default and at the driver's own lines) and pixman's
// fill. Every contender of a class draws the same seeded shapes into its own
// 640x480 8-bit buffer; each batch is 1024 shapes.
//
// "vgademo" goes through the services, as the effects call them (coordinate
// rounding included); "vgademo_raster" is the pixel-level drawing alone.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "goal_reporter.h"
#include "inputs.h"
#include "platform/common/picture.h"
#include "services/raster.h"
#include "services/services.h"
#include "support/midpoint_circle.h"
#include "support/stand_in_platforms.h"

namespace vgademo::bench {
namespace {

// Services whose platform does nothing: the cost of the drawing alone.
struct OurServices {
  testing::QuietPlatform platform;
  Services services{platform};
  OurServices() { services.SetScreenMode(); }
};

// An INDEX8 surface showing the 16 default colours, with a software renderer
// on it; `driverLines` asks the renderer for the driver's own lines.
class IndexedSurface {
 public:
  explicit IndexedSurface(bool driverLines) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 8, SDL_PIXELFORMAT_INDEX8);
    // 16 entries, not 256: the renderer's colour match searches them all.
    SDL_Palette* palette = SDL_AllocPalette(kAttributeCount);
    const auto colours = ArgbColours(kDefaultPalette);
    for (int a = 0; a < kAttributeCount; ++a) {
      const std::uint32_t c = colours[static_cast<std::size_t>(a)];
      rgb_[a] = {static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8), static_cast<Uint8>(c), 255};
    }
    SDL_SetPaletteColors(palette, rgb_, 0, kAttributeCount);
    SDL_SetSurfacePalette(surface_, palette);
    SDL_FreePalette(palette);  // the surface holds its own reference
    if (driverLines) SDL_SetHint(SDL_HINT_RENDER_LINE_METHOD, "2");
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    SDL_ResetHint(SDL_HINT_RENDER_LINE_METHOD);
  }
  ~IndexedSurface() {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  IndexedSurface(const IndexedSurface&) = delete;
  IndexedSurface& operator=(const IndexedSurface&) = delete;

  SDL_Surface* surface() const { return surface_; }
  SDL_Renderer* renderer() const { return renderer_; }
  void Colour(std::uint8_t attribute) const {
    const SDL_Color& c = rgb_[attribute];
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  }

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Color rgb_[kAttributeCount]{};
};

// A 640x480 8-bit buffer for pixman, which addresses it in 32-bit words.
struct PixmanBuffer {
  static constexpr int kStrideWords = kScreenWidth / 4;
  std::vector<std::uint32_t> words = std::vector<std::uint32_t>(kScreenWidth * kScreenHeight / 4);
  void Fill(int x, int y, int width, int height, std::uint8_t attribute) {
    pixman_fill(words.data(), kStrideWords, 8, x, y, width, height, attribute);
  }
};

SDL_Rect RectOf(const Shape& box) { return {box.x1, box.y1, box.x2 - box.x1 + 1, box.y2 - box.y1 + 1}; }

// The pixels of a circle as the midpoint steps give them, eight a step,
// off-screen ones included: what a program would send to SDL_RenderDrawPoints.
std::vector<SDL_Point> CirclePoints(const Ring& c) {
  std::vector<SDL_Point> points;
  testing::ForEachMidpointPoint(c.x, c.y, c.radius, [&](int x, int y) { points.push_back({x, y}); });
  return points;
}

// How many pixels a batch of each class touches, where counted, for the cost
// per pixel: reported beside every contender of the class.
std::map<std::string, double>& PixelsPerBatch() {
  static auto* pixels = new std::map<std::string, double>;
  return *pixels;
}

// Registers "Class/contender": `draw` does one batch of `items` shapes.
void Contender(const std::string& name, std::int64_t items, std::function<void()> draw) {
  const auto counted = PixelsPerBatch().find(name.substr(0, name.find('/')));
  const double pixels = counted == PixelsPerBatch().end() ? 0 : counted->second;
  benchmark::RegisterBenchmark(name.c_str(), [items, pixels, draw = std::move(draw)](benchmark::State& state) {
    for (auto _ : state) {
      draw();
      benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * items);
    if (pixels > 0) state.counters["pixels_per_shape"] = pixels / static_cast<double>(items);
  })->Unit(benchmark::kMicrosecond);
}

// Shared by the contenders for the life of the run.
OurServices& Ours() {
  static OurServices* ours = new OurServices;
  return *ours;
}
Screen& RasterScreen() {
  static Screen* screen = new Screen;
  return *screen;
}
const IndexedSurface& Sdl(bool driverLines) {
  static const IndexedSurface* points = new IndexedSurface(false);
  static const IndexedSurface* lines = new IndexedSurface(true);
  return *(driverLines ? lines : points);
}
PixmanBuffer& Pixman() {
  static PixmanBuffer* buffer = new PixmanBuffer;
  return *buffer;
}

void RegisterFullScreen() {
  // Alternate attributes, so no contender finds the screen as it leaves it.
  static std::uint8_t attribute = 1;
  const auto next = [] { return attribute = static_cast<std::uint8_t>(3 - attribute); };
  constexpr std::int64_t kOne = 1;
  Contender("FullScreen/vgademo_ClearScreen", kOne, [] { Ours().services.ClearScreen(); });
  Contender("FullScreen/vgademo_FillBox", kOne, [next] { Ours().services.FillBox(0, 0, 639, 479, next()); });
  static std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  Contender("FullScreen/memset", kOne, [next] { std::memset(buffer.data(), next(), buffer.size()); });
  Contender("FullScreen/SDL_FillRect", kOne, [next] { SDL_FillRect(Sdl(false).surface(), nullptr, next()); });
  Contender("FullScreen/SDL_RenderClear", kOne, [next] {
    Sdl(false).Colour(next());
    SDL_RenderClear(Sdl(false).renderer());
    SDL_RenderFlush(Sdl(false).renderer());
  });
  Contender("FullScreen/SDL_RenderFillRect", kOne, [next] {
    Sdl(false).Colour(next());
    SDL_RenderFillRect(Sdl(false).renderer(), nullptr);
    SDL_RenderFlush(Sdl(false).renderer());
  });
  Contender("FullScreen/pixman_fill", kOne, [next] { Pixman().Fill(0, 0, kScreenWidth, kScreenHeight, next()); });
}

// The pixels a batch touches, as the pixel-level drawing counts them.
template <typename Shapes, typename Draw>
double PixelsOf(const Shapes& shapes, Draw draw) {
  auto screen = std::make_unique<Screen>();
  double pixels = 0;
  for (const auto& shape : shapes) pixels += draw(*screen, shape);
  return pixels;
}

std::uint32_t OutlinePixels(Screen& screen, const Shape& b) {
  return raster::Line(screen, b.x1, b.y1, b.x2, b.y1, b.attribute) + raster::Line(screen, b.x2, b.y1, b.x2, b.y2, b.attribute) +
         raster::Line(screen, b.x2, b.y2, b.x1, b.y2, b.attribute) + raster::Line(screen, b.x1, b.y2, b.x1, b.y1, b.attribute);
}

// Fills and outlines of `seeded`, in classes "<fill>/…" and "<outline>/…".
void RegisterBoxes(const std::string& fillClass, const std::string& outlineClass, std::vector<Shape> seeded) {
  const std::string fill = fillClass + "/", outline = outlineClass + "/";
  const auto boxes = std::make_shared<const std::vector<Shape>>(std::move(seeded));
  const auto n = static_cast<std::int64_t>(boxes->size());
  PixelsPerBatch()[fillClass] = PixelsOf(*boxes, [](Screen& screen, const Shape& b) {
    return raster::Fill(screen, b.x1, b.y1, b.x2, b.y2, b.attribute);
  });
  PixelsPerBatch()[outlineClass] = PixelsOf(*boxes, OutlinePixels);

  Contender(fill + "vgademo", n, [boxes] {
    for (const Shape& b : *boxes) Ours().services.FillBox(b.x1, b.y1, b.x2, b.y2, b.attribute);
  });
  Contender(fill + "vgademo_raster", n, [boxes] {
    for (const Shape& b : *boxes) raster::Fill(RasterScreen(), b.x1, b.y1, b.x2, b.y2, b.attribute);
  });
  Contender(fill + "SDL_FillRect", n, [boxes] {
    for (const Shape& b : *boxes) {
      const SDL_Rect rect = RectOf(b);
      SDL_FillRect(Sdl(false).surface(), &rect, b.attribute);
    }
  });
  // One call takes one colour: the whole batch in the first box's, which
  // spares SDL a call per box.
  static std::vector<SDL_Rect> rects;
  Contender(fill + "SDL_FillRects", n, [boxes] {
    rects.clear();
    for (const Shape& b : *boxes) rects.push_back(RectOf(b));
    SDL_FillRects(Sdl(false).surface(), rects.data(), static_cast<int>(rects.size()), boxes->front().attribute);
  });
  Contender(fill + "SDL_RenderFillRect", n, [boxes] {
    const IndexedSurface& sdl = Sdl(false);
    for (const Shape& b : *boxes) {
      const SDL_Rect rect = RectOf(b);
      sdl.Colour(b.attribute);
      SDL_RenderFillRect(sdl.renderer(), &rect);
    }
    SDL_RenderFlush(sdl.renderer());
  });
  Contender(fill + "pixman_fill", n, [boxes] {
    for (const Shape& b : *boxes) Pixman().Fill(b.x1, b.y1, b.x2 - b.x1 + 1, b.y2 - b.y1 + 1, b.attribute);
  });

  Contender(outline + "vgademo", n, [boxes] {
    for (const Shape& b : *boxes) Ours().services.DrawBox(b.x1, b.y1, b.x2, b.y2, b.attribute);
  });
  // The pixel-level drawing DrawBox asks for: its four sides as lines.
  Contender(outline + "vgademo_raster", n, [boxes] {
    for (const Shape& b : *boxes) {
      raster::Line(RasterScreen(), b.x1, b.y1, b.x2, b.y1, b.attribute);
      raster::Line(RasterScreen(), b.x2, b.y1, b.x2, b.y2, b.attribute);
      raster::Line(RasterScreen(), b.x2, b.y2, b.x1, b.y2, b.attribute);
      raster::Line(RasterScreen(), b.x1, b.y2, b.x1, b.y1, b.attribute);
    }
  });
  for (const bool driverLines : {false, true}) {
    Contender(outline + (driverLines ? "SDL_RenderDrawRect_driver_lines" : "SDL_RenderDrawRect"), n,
              [boxes, driverLines] {
                const IndexedSurface& sdl = Sdl(driverLines);
                for (const Shape& b : *boxes) {
                  const SDL_Rect rect = RectOf(b);
                  sdl.Colour(b.attribute);
                  SDL_RenderDrawRect(sdl.renderer(), &rect);
                }
                SDL_RenderFlush(sdl.renderer());
              });
  }
  // pixman has no outline: the four sides as fills.
  Contender(outline + "pixman_fill", n, [boxes] {
    for (const Shape& b : *boxes) {
      const int width = b.x2 - b.x1 + 1, height = b.y2 - b.y1 + 1;
      Pixman().Fill(b.x1, b.y1, width, 1, b.attribute);
      if (height > 1) Pixman().Fill(b.x1, b.y2, width, 1, b.attribute);
      if (height > 2) {
        Pixman().Fill(b.x1, b.y1 + 1, 1, height - 2, b.attribute);
        if (width > 1) Pixman().Fill(b.x2, b.y1 + 1, 1, height - 2, b.attribute);
      }
    }
  });
}

void RegisterLines(const std::string& lineClass, std::vector<Shape> seeded) {
  const auto lines = std::make_shared<const std::vector<Shape>>(std::move(seeded));
  const auto n = static_cast<std::int64_t>(lines->size());
  PixelsPerBatch()[lineClass] = PixelsOf(*lines, [](Screen& screen, const Shape& l) {
    return raster::Line(screen, l.x1, l.y1, l.x2, l.y2, l.attribute);
  });
  Contender(lineClass + "/vgademo", n, [lines] {
    for (const Shape& l : *lines) Ours().services.DrawLine(l.x1, l.y1, l.x2, l.y2, l.attribute);
  });
  Contender(lineClass + "/vgademo_raster", n, [lines] {
    for (const Shape& l : *lines) raster::Line(RasterScreen(), l.x1, l.y1, l.x2, l.y2, l.attribute);
  });
  // Lines that share no ends take a call each: SDL_RenderDrawLines joins its points.
  for (const bool driverLines : {false, true}) {
    Contender(lineClass + (driverLines ? "/SDL_RenderDrawLine_driver_lines" : "/SDL_RenderDrawLine"), n,
              [lines, driverLines] {
                const IndexedSurface& sdl = Sdl(driverLines);
                for (const Shape& l : *lines) {
                  sdl.Colour(l.attribute);
                  SDL_RenderDrawLine(sdl.renderer(), l.x1, l.y1, l.x2, l.y2);
                }
                SDL_RenderFlush(sdl.renderer());
              });
  }
}

void RegisterCircles(const std::string& circleClass, std::vector<Ring> seeded) {
  const auto circles = std::make_shared<const std::vector<Ring>>(std::move(seeded));
  const auto n = static_cast<std::int64_t>(circles->size());
  auto points = std::make_shared<std::vector<std::vector<SDL_Point>>>();
  for (const Ring& c : *circles) points->push_back(CirclePoints(c));
  PixelsPerBatch()[circleClass] = PixelsOf(*circles, [](Screen& screen, const Ring& c) {
    return raster::Circle(screen, c.x, c.y, c.radius, c.attribute);
  });
  Contender(circleClass + "/vgademo", n, [circles] {
    for (const Ring& c : *circles) Ours().services.DrawCircle(c.x, c.y, c.radius, c.attribute);
  });
  Contender(circleClass + "/vgademo_raster", n, [circles] {
    for (const Ring& c : *circles) raster::Circle(RasterScreen(), c.x, c.y, c.radius, c.attribute);
  });
  // The same pixels, worked out beforehand: SDL only sets them.
  Contender(circleClass + "/SDL_RenderDrawPoints", n, [circles, points] {
    const IndexedSurface& sdl = Sdl(false);
    for (std::size_t i = 0; i < circles->size(); ++i) {
      sdl.Colour((*circles)[i].attribute);
      SDL_RenderDrawPoints(sdl.renderer(), (*points)[i].data(), static_cast<int>((*points)[i].size()));
    }
    SDL_RenderFlush(sdl.renderer());
  });
}

void RegisterPixels() {
  const auto pixels = std::make_shared<const std::vector<Shape>>(Pixels());
  const auto n = static_cast<std::int64_t>(pixels->size());
  Contender("Pixels/vgademo", n, [pixels] {
    for (const Shape& p : *pixels) Ours().services.PlotPixel(p.x1, p.y1, p.attribute);
  });
  Contender("Pixels/vgademo_raster", n, [pixels] {
    for (const Shape& p : *pixels) raster::Pixel(RasterScreen(), p.x1, p.y1, p.attribute);
  });
  Contender("Pixels/SDL_RenderDrawPoint", n, [pixels] {
    const IndexedSurface& sdl = Sdl(false);
    for (const Shape& p : *pixels) {
      sdl.Colour(p.attribute);
      SDL_RenderDrawPoint(sdl.renderer(), p.x1, p.y1);
    }
    SDL_RenderFlush(sdl.renderer());
  });
  // One call, one colour for the batch: SDL is spared a call per pixel.
  auto batch = std::make_shared<std::vector<SDL_Point>>();
  for (const Shape& p : *pixels) batch->push_back({p.x1, p.y1});
  Contender("Pixels/SDL_RenderDrawPoints", n, [pixels, batch] {
    const IndexedSurface& sdl = Sdl(false);
    sdl.Colour(pixels->front().attribute);
    SDL_RenderDrawPoints(sdl.renderer(), batch->data(), static_cast<int>(batch->size()));
    SDL_RenderFlush(sdl.renderer());
  });
  // pixman_fill does not clip: pixels off the screen are left out for it.
  Contender("Pixels/pixman_fill", n, [pixels] {
    for (const Shape& p : *pixels) {
      if (p.x1 >= 0 && p.x1 < kScreenWidth && p.y1 >= 0 && p.y1 < kScreenHeight)
        Pixman().Fill(p.x1, p.y1, 1, 1, p.attribute);
    }
  });
}

const bool registered = [] {
  RegisterFullScreen();
  for (const int maxSide : {16, 64}) {
    const std::string box = "Box" + std::to_string(maxSide);
    RegisterBoxes(box + "Fill", box + "Outline", Boxes(maxSide));
  }
  RegisterLines("ShortLines", ShortLines());
  RegisterLines("LongLines", LongLines());
  RegisterCircles("Circles", Circles());
  RegisterPixels();
  // The cost against the size of the shape: Scale<shape><size> (see
  // GoalReporter::PrintScaling).
  for (const int size : kScalingSizes) {
    const std::string n = std::to_string(size);
    RegisterLines("ScaleLine" + n, SizedLines(size));
    RegisterBoxes("ScaleFill" + n, "ScaleBox" + n, SizedBoxes(size));
    RegisterCircles("ScaleCircle" + n, SizedCircles(size));
  }
  return true;
}();

}  // namespace
}  // namespace vgademo::bench
