#pragma once
// How the window platform shows the program, as the command line chose.
#include <optional>

#include "platform/sdl/picture.h"

namespace vgademo {

struct WindowOptions {
  // The desktop's own resolution, or a resizable window.
  bool fullScreen = true;
  // A multiple of classic speed; nullopt draws unpaced and shows the screen
  // at each refresh.
  std::optional<double> speed = 1.0;
  // As large as fits at 4:3, or at whole multiples only.
  PictureScale scale = PictureScale::Fill;
};

}  // namespace vgademo
