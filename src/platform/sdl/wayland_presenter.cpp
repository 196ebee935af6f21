#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/sdl/presenter.h"

namespace vgademo {
namespace {

// A buffer of shared memory that the compositor reads the window's pixels
// from, XRGB, one row after another.
class ShmBuffer {
 public:
  ShmBuffer(wl_shm* shm, int width, int height) : width_(width), height_(height) {
    bytes_ = static_cast<std::size_t>(width) * height * sizeof(std::uint32_t);
    const int fd = memfd_create("vgademo-window", MFD_CLOEXEC);
    if (fd < 0) return;
    if (ftruncate(fd, static_cast<off_t>(bytes_)) == 0) {
      void* mapped = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (mapped != MAP_FAILED) {
        pixels_ = static_cast<std::uint32_t*>(mapped);
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes_));
        buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        static constexpr wl_buffer_listener kListener = {[](void* self, wl_buffer*) {
          static_cast<ShmBuffer*>(self)->busy_ = false;
        }};
        wl_buffer_add_listener(buffer_, &kListener, this);
      }
    }
    close(fd);
  }
  ~ShmBuffer() {
    if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
    if (pixels_ != nullptr) munmap(pixels_, bytes_);
  }
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  bool ok() const { return buffer_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  std::uint32_t* pixels() const { return pixels_; }
  wl_buffer* buffer() const { return buffer_; }
  // Attached and not yet given back by the compositor.
  bool busy() const { return busy_; }
  void MarkBusy() { busy_ = true; }

 private:
  int width_, height_;
  std::size_t bytes_ = 0;
  std::uint32_t* pixels_ = nullptr;
  wl_buffer* buffer_ = nullptr;
  bool busy_ = false;
};

// The picture drawn into two buffers of shared memory by turns, each frame
// only where the screen changed, and sent with that damage alone: the
// compositor reads a buffer until the next replaces it, so the one drawn
// into is never the one it shows, and first takes the changes it missed.
class WaylandPicture final : public Presenter {
 public:
  WaylandPicture(SDL_Window* window, wl_display* display, wl_surface* surface, PictureScale scale)
      : window_(window), display_(display), surface_(surface), scale_(scale) {
    queue_ = wl_display_create_queue(display_);
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue_);
    registry_ = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    static constexpr wl_registry_listener kListener = {
        [](void* self, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
          auto* picture = static_cast<WaylandPicture*>(self);
          if (picture->shm_ == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0) {
            picture->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
          }
        },
        [](void*, wl_registry*, std::uint32_t) {}};
    wl_registry_add_listener(registry_, &kListener, this);
    wl_display_roundtrip_queue(display_, queue_);
  }
  ~WaylandPicture() override {
    buffers_[0].reset();
    buffers_[1].reset();
    if (shm_ != nullptr) wl_shm_destroy(shm_);
    wl_registry_destroy(registry_);
    wl_event_queue_destroy(queue_);
  }
  WaylandPicture(const WaylandPicture&) = delete;
  WaylandPicture& operator=(const WaylandPicture&) = delete;

  bool ok() const { return shm_ != nullptr; }

  void Show(const Screen& screen, const Damage& damage, bool windowChanged) override {
    if (!Fit(windowChanged)) return;
    if (!whole_ && damage.empty()) return;  // nothing new to send
    ShmBuffer* buffer = Take();
    if (buffer == nullptr) return;
    if (whole_) return ShowWhole(screen, *buffer);
    rects_.clear();
    if (place_.width > 0 && place_.height > 0) {
      for (const PictureRect& area : picture_->Draw(screen, damage, PlaceIn(*buffer), buffer->width())) {
        rects_.push_back({place_.x + area.x, place_.y + area.y, area.width, area.height});
      }
    }
    Send(*buffer);
  }
  void Show(const std::uint32_t* picture, bool windowChanged) override {
    if (!Fit(windowChanged)) return;
    whole_ = true;
    if (ShmBuffer* buffer = Take(); buffer != nullptr) ShowWhole(picture, *buffer);
  }
  bool WaitsForRefresh() const override { return false; }
  // Only a root window spans monitors, and a Wayland window is the
  // program's own: one picture, in the whole window.
  void ShowIn(std::vector<SDL_Rect>) override {}

 private:
  // The buffers at the window's size in pixels, and whether the next is to
  // be drawn whole; false while the window has no size.
  bool Fit(bool windowChanged) {
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    if (width <= 0 || height <= 0) return false;
    whole_ = windowChanged || !picture_ || width != width_ || height != height_;
    if (width != width_ || height != height_) {
      buffers_[0].reset();
      buffers_[1].reset();
      width_ = width;
      height_ = height;
      place_ = FitPicture(width, height, scale_);
      if (!picture_ || picture_->width() != place_.width || picture_->height() != place_.height) {
        picture_.emplace(place_.width, place_.height);
      }
    }
    return true;
  }

  // The buffer to draw into, given back by the compositor and holding what
  // the other one showed since it was last sent, unless it is drawn whole;
  // nullptr where none can be had.
  ShmBuffer* Take() {
    std::unique_ptr<ShmBuffer>& buffer = buffers_[1 - shown_];
    if (!buffer) {
      buffer = std::make_unique<ShmBuffer>(shm_, width_, height_);
      if (!buffer->ok()) {
        buffer.reset();
        return nullptr;
      }
      whole_ = true;
    }
    // The compositor gives it back once it has taken the other in: a round
    // trip at most.
    wl_display_dispatch_queue_pending(display_, queue_);
    for (int trip = 0; buffer->busy() && trip < kRoundTrips; ++trip) {
      if (wl_display_roundtrip_queue(display_, queue_) < 0) return nullptr;
    }
    if (!whole_ && buffers_[shown_]) {
      for (const SDL_Rect& rect : missed_) CopyRect(*buffers_[shown_], *buffer, rect);
    }
    return buffer.get();
  }

  static void CopyRect(const ShmBuffer& from, ShmBuffer& to, const SDL_Rect& rect) {
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * from.width() + rect.x;
      std::memcpy(to.pixels() + at, from.pixels() + at, static_cast<std::size_t>(rect.w) * sizeof(std::uint32_t));
    }
  }

  std::uint32_t* PlaceIn(const ShmBuffer& buffer) const {
    return buffer.pixels() + static_cast<std::size_t>(place_.y) * buffer.width() + place_.x;
  }

  template <typename Source>
  void ShowWhole(const Source& source, ShmBuffer& buffer) {
    std::fill(buffer.pixels(), buffer.pixels() + static_cast<std::size_t>(buffer.width()) * buffer.height(), 0u);
    if (place_.width > 0 && place_.height > 0) picture_->Draw(source, PlaceIn(buffer), buffer.width());
    rects_.assign(1, {0, 0, buffer.width(), buffer.height()});
    Send(buffer);
  }

  // Attached with its damage and committed; what it shows anew is what the
  // other buffer misses.
  void Send(ShmBuffer& buffer) {
    wl_surface_attach(surface_, buffer.buffer(), 0, 0);
    // Damage in buffer pixels came with version 4 of the surface; before it,
    // the whole surface is damaged.
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
      for (const SDL_Rect& rect : rects_) wl_surface_damage_buffer(surface_, rect.x, rect.y, rect.w, rect.h);
    } else {
      wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
    }
    wl_surface_commit(surface_);
    wl_display_flush(display_);
    buffer.MarkBusy();
    shown_ = 1 - shown_;
    missed_ = rects_;
  }

  static constexpr int kRoundTrips = 4;

  SDL_Window* window_;
  wl_display* display_;
  wl_surface* surface_;
  PictureScale scale_;
  wl_event_queue* queue_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_shm* shm_ = nullptr;
  std::unique_ptr<ShmBuffer> buffers_[2];
  int shown_ = 1;  // the buffer last sent
  int width_ = 0, height_ = 0;
  bool whole_ = true;
  PictureRect place_{};
  std::optional<ScaledPicture> picture_;
  std::vector<SDL_Rect> rects_;   // what the buffer being sent shows anew
  std::vector<SDL_Rect> missed_;  // what the buffer to draw into next lacks
};

}  // namespace

std::unique_ptr<Presenter> WaylandPresenter(SDL_Window* window, PictureScale scale) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
  auto picture = std::make_unique<WaylandPicture>(window, info.info.wl.display, info.info.wl.surface, scale);
  if (!picture->ok()) return nullptr;
  return picture;
}

}  // namespace vgademo
