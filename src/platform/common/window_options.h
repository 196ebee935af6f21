#pragma once
// How the window platform shows the program, as the command line chose.
#include <optional>

#include "platform/common/picture.h"

namespace vgademo {

// An X window of another client's (a screensaver's, say) that the program
// draws into instead of a window of its own; it reads no key from it.
struct ExistingWindow {
  // The screen's root window, or the window of this X id.
  std::optional<unsigned long> id;
};

struct WindowOptions {
  // The desktop's own resolution, or a resizable window.
  bool fullScreen = true;
  // A multiple of classic speed; nullopt draws unpaced and shows the screen
  // at each refresh.
  std::optional<double> speed = 1.0;
  // As large as fits at 4:3, or at whole multiples only.
  PictureScale scale = PictureScale::Fill;
  std::optional<ExistingWindow> existing;
  // --display's monitor, counted from 1 as the desktop counts them; nullopt:
  // the one that holds the mouse pointer.
  std::optional<int> monitor;
};

}  // namespace vgademo
