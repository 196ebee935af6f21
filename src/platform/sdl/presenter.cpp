/*
 * Shows the 640x480 screen, enlarged, in a window, either by writing pixels into the window's
 * surface or by drawing through an SDL renderer. Both ways cut the given areas to the output with
 * AreasIn and put one picture in each with PlaceIn. The surface way keeps its layout from frame to
 * frame and sends damaged rectangles only, until the window, its size or the areas change. The
 * renderer way works the layout out again at each present and redraws the whole frame. The two
 * functions at the end return nullptr where their way cannot be set up.
 */
#include "platform/sdl/presenter.h"

#include <algorithm>
#include <vector>

namespace vgademo {
namespace {

// The areas the pictures go in: those given, within the output, each once
// (monitors that mirror each other are one area); or the whole output.
std::vector<SDL_Rect> AreasIn(const std::vector<SDL_Rect>& areas, int width, int height) {
  // No areas given means the whole output; areas given that all lie outside it yield an empty
  // list, and so no picture at all.
  if (areas.empty()) return {SDL_Rect{0, 0, width, height}};
  std::vector<SDL_Rect> inside;
  const SDL_Rect output{0, 0, width, height};
  for (const SDL_Rect& area : areas) {
    SDL_Rect part;
    // Looks at `part` by reference, so it compares what SDL_IntersectRect has just written; the
    // intersection has to stay first in the condition below.
    const auto same = [&](const SDL_Rect& other) { return SDL_RectEquals(&other, &part); };
    if (SDL_IntersectRect(&area, &output, &part) && std::none_of(inside.begin(), inside.end(), same)) {
      inside.push_back(part);
    }
  }
  return inside;
}

// The picture's place in an area, in the output's pixels.
PictureRect PlaceIn(const SDL_Rect& area, PictureScale scale) {
  PictureRect place = FitPicture(area.w, area.h, scale);
  // FitPicture counts from the area's own corner: a picture it puts at x 240 in an area that
  // starts at 1920 lands at 2160.
  place.x += area.x;
  place.y += area.y;
  return place;
}

// Holds the window without owning it. The surface is fetched anew for each Show and never kept,
// since a resize invalidates it.
class SurfacePicture final : public Presenter {
 public:
  SurfacePicture(SDL_Window* window, PictureScale scale) : window_(window), scale_(scale) {}

  void Show(const Screen& screen, const Damage& damage, bool windowChanged) override {
    SDL_Surface* surface = Surface(windowChanged);
    if (surface == nullptr) return;
    // Surface has just set whole_, so this test must follow that call. It also comes before the
    // damage test: a changed window is drawn even when the screen is not damaged.
    if (whole_) return ShowWhole(screen, surface);
    if (damage.empty()) return;  // nothing new to send
    rects_.clear();
    for (Part& part : parts_) {
      if (part.place.width <= 0 || part.place.height <= 0) continue;
      for (const PictureRect& area : part.picture.Draw(screen, damage, At(surface, part), Pitch(surface))) {
        // Draw reports what it changed relative to the picture's corner, while SDL wants window
        // coordinates.
        rects_.push_back({part.place.x + area.x, part.place.y + area.y, area.width, area.height});
      }
    }
    if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
  }
  void Show(const std::uint32_t* picture, bool windowChanged) override {
    if (SDL_Surface* surface = Surface(windowChanged); surface != nullptr) ShowWhole(picture, surface);
  }
  bool WaitsForRefresh() const override { return false; }
  void ShowIn(std::vector<SDL_Rect> areas) override {
    areas_ = std::move(areas);
    // With no parts left, the next call of Surface lays the window out again and has it drawn
    // whole, which also clears the pictures at their old places.
    parts_.clear();
  }

 private:
  // One picture and its place.
  struct Part {
    PictureRect place;
    ScaledPicture picture;
  };

  // The window's surface, and whether all of it is to be drawn and sent.
  SDL_Surface* Surface(bool windowChanged) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return nullptr;
    // SDL makes the surface anew whenever the window's size changes.
    whole_ = windowChanged || parts_.empty() || surface->w != surfaceWidth_ || surface->h != surfaceHeight_;
    if (whole_) {
      surfaceWidth_ = surface->w;
      surfaceHeight_ = surface->h;
      std::vector<Part> parts;
      for (const SDL_Rect& area : AreasIn(areas_, surface->w, surface->h)) {
        const PictureRect place = PlaceIn(area, scale_);
        // A picture of the same size keeps its taps.
        const auto same = std::find_if(parts_.begin(), parts_.end(), [&](const Part& part) {
          return part.place.width == place.width && part.place.height == place.height;
        });
        parts.push_back(same != parts_.end() ? Part{place, std::move(same->picture)}
                                             : Part{place, ScaledPicture(place.width, place.height)});
        // The picture has been moved out, so its old part must go: a second area of the same size
        // would otherwise find it and take an emptied picture.
        if (same != parts_.end()) parts_.erase(same);
      }
      parts_ = std::move(parts);
    }
    return surface;
  }
  // SDL gives the pitch in bytes, and pointer steps here are in pixels: 7680 bytes a row are 1920
  // pixels. It can exceed the surface's width, so rows are never stepped by the width.
  static std::size_t Pitch(const SDL_Surface* surface) { return static_cast<std::size_t>(surface->pitch) / sizeof(std::uint32_t); }
  static std::uint32_t* At(SDL_Surface* surface, const Part& part) {
    return static_cast<std::uint32_t*>(surface->pixels) + part.place.y * Pitch(surface) + part.place.x;
  }
  // Borders and pictures, all sent.
  template <typename Source>
  void ShowWhole(const Source& source, SDL_Surface* surface) {
    // The black fill covers the whole surface, so it has to come before the pictures.
    SDL_FillRect(surface, nullptr, 0);
    for (Part& part : parts_) {
      if (part.place.width > 0 && part.place.height > 0) part.picture.Draw(source, At(surface, part), Pitch(surface));
    }
    SDL_UpdateWindowSurface(window_);
  }

  SDL_Window* window_;
  PictureScale scale_;
  std::vector<SDL_Rect> areas_;
  int surfaceWidth_ = 0, surfaceHeight_ = 0;
  bool whole_ = true;
  std::vector<Part> parts_;
  // Kept between frames so that its memory is reused.
  std::vector<SDL_Rect> rects_;
};

// Owns the renderer and the texture it is given, and the intermediate texture it makes itself.
class RendererPicture final : public Presenter {
 public:
  RendererPicture(SDL_Renderer* renderer, SDL_Texture* texture, PictureScale scale)
      : renderer_(renderer), texture_(texture), scale_(scale) {
    // Zeroed, so that a failed query leaves both flags below false.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    // Only a GPU's present waits for the refresh; the software renderer's returns at once.
    waits_ = (info.flags & SDL_RENDERER_ACCELERATED) != 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  }
  ~RendererPicture() override {
    // Textures go before their renderer, because destroying a renderer frees the textures that
    // still belong to it.
    if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
  }
  RendererPicture(const RendererPicture&) = delete;
  RendererPicture& operator=(const RendererPicture&) = delete;

  // A renderer's present shows a whole new frame: a frame with any damage
  // is converted and drawn whole.
  void Show(const Screen& screen, const Damage& damage, bool windowChanged) override {
    if (damage.empty() && !windowChanged) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      // A locked texture's memory is write-only and need not hold the last frame, so every pixel
      // is written.
      ConvertScreen(screen, static_cast<std::uint32_t*>(pixels), static_cast<std::size_t>(pitch) / sizeof(std::uint32_t));
      SDL_UnlockTexture(texture_);
    }
    Present();
  }
  void Show(const std::uint32_t* picture, bool) override {
    // The pitch is in bytes: 640 pixels of 4 bytes make 2560.
    SDL_UpdateTexture(texture_, nullptr, picture, kScreenWidth * sizeof *picture);
    Present();
  }
  bool WaitsForRefresh() const override { return waits_; }
  void ShowIn(std::vector<SDL_Rect> areas) override { areas_ = std::move(areas); }

 private:
  void Present() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // After a present the back buffer's contents are undefined, so each frame starts from black,
    // which also makes the borders.
    SDL_RenderClear(renderer_);
    for (const SDL_Rect& area : AreasIn(areas_, width, height)) {
      const PictureRect place = PlaceIn(area, scale_);
      const SDL_Rect target{place.x, place.y, place.width, place.height};
      // Enlarged may switch the render target, but it sets the window back before it returns, so
      // this copy lands in the window.
      SDL_RenderCopy(renderer_, Enlarged(place), nullptr, &target);
    }
    SDL_RenderPresent(renderer_);
  }

  // What is drawn linearly into the place: the texture enlarged by nearest
  // neighbour to the whole scale at or above the place's. At a whole scale,
  // or where the renderer draws into no texture, the texture itself, drawn
  // by nearest neighbour.
  SDL_Texture* Enlarged(const PictureRect& place) {
    // A 1440x1080 place is 2.25 times the screen: the step is 3, giving 1920x1440, which is then
    // shrunk linearly. A 1280x960 place is exactly 2 times and needs no step.
    const int width = kScreenWidth * NearestStepScale(place.width, kScreenWidth);
    const int height = kScreenHeight * NearestStepScale(place.height, kScreenHeight);
    if (!targets_ || (width == place.width && height == place.height)) return texture_;
    if (enlarged_ == nullptr || width != enlargedWidth_ || height != enlargedHeight_) {
      if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
      enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
      // The pointer stays null, so the next call tries again; this frame is drawn straight from
      // the small texture.
      if (enlarged_ == nullptr) return texture_;
      SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
      enlargedWidth_ = width;
      enlargedHeight_ = height;
    }
    // The enlarged texture is kept while its size holds, but its contents are redrawn at each
    // call, as the screen may have changed.
    SDL_SetRenderTarget(renderer_, enlarged_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    return enlarged_;
  }

  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  PictureScale scale_;
  bool waits_ = false;
  bool targets_ = false;
  SDL_Texture* enlarged_ = nullptr;
  int enlargedWidth_ = 0, enlargedHeight_ = 0;
  std::vector<SDL_Rect> areas_;
};

}  // namespace

std::unique_ptr<Presenter> SurfacePresenter(SDL_Window* window, PictureScale scale) {
  const SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return nullptr;
  const Uint32 format = surface->format->format;
  // Both formats keep red, green and blue in the same bits of a 32-bit pixel and differ only in
  // the top byte, so ARGB pixels can be written to either unchanged.
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return nullptr;
  return std::make_unique<SurfacePicture>(window, scale);
}

std::unique_ptr<Presenter> RendererPresenter(SDL_Window* window, Uint32 flags, PictureScale scale) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
  if (renderer == nullptr) return nullptr;
  // Streaming access is what lets Show lock the texture and write into it.
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
  if (texture == nullptr) {
    // Nothing owns the renderer yet, and a window takes only one at a time: left alive, it would
    // block a later attempt on this window.
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  return std::make_unique<RendererPicture>(renderer, texture, scale);
}

}  // namespace vgademo
