#pragma once
// Opens the window through the window module, loaded only now: beside the
// program in the build tree, or where the install puts it.
#include <memory>
#include <string>

#include "platform/common/window_platform.h"

namespace vgademo {

// The open window, or nullptr with a one-line reason and the exit status: no
// module to load (kNoDisplayStatus), or what the window says.
std::unique_ptr<WindowPlatform> OpenWindow(const WindowOptions& options, std::string& error, int& status);

}  // namespace vgademo
