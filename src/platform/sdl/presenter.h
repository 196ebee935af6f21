#pragma once
// How the window shows the picture. Without a GPU the picture is scaled
// straight into SDL's window surface, which the display takes as it is (over
// X, shared memory): only the damaged parts, and its black border only when
// the window changes. With one, a renderer on the GPU scales it, its presents waiting for
// the display's refresh.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/common/picture.h"
#include "services/screen.h"

namespace vgademo {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // The screen through its palette, or a 640x480 ARGB picture, shown in its
  // place in the window. windowChanged: the window was shown, exposed or
  // resized since the last, and is drawn whole, border and all. Otherwise
  // the screen's damage since the last is enough: where a presenter can, it
  // draws and sends only that, and nothing at all when there is none.
  virtual void Show(const Screen& screen, const Damage& damage, bool windowChanged) = 0;
  virtual void Show(const std::uint32_t* picture, bool windowChanged) = 0;
  // Whether a present waits for the display's refresh.
  virtual bool WaitsForRefresh() const = 0;
  // Where in the window the pictures go, one in each area, each in its own
  // place with its own border: the monitors a window over all of them has.
  // None (the default): one picture, in the whole window. The next Show
  // draws the window whole.
  virtual void ShowIn(std::vector<SDL_Rect> areas) = 0;
};

// Into the window's surface; nullptr where the window has none in the
// 32-bit RGB layout the picture is converted to.
std::unique_ptr<Presenter> SurfacePresenter(SDL_Window* window, PictureScale scale);

// Through an SDL renderer made with these flags (SDL_CreateRenderer's);
// nullptr, with SDL's error, where none is made.
std::unique_ptr<Presenter> RendererPresenter(SDL_Window* window, Uint32 flags, PictureScale scale);

}  // namespace vgademo
