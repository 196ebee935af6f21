// The window on Windows: the Win32 platform, linked into the program (a
// headless run of a Windows program maps no display library of its own to
// avoid). --window-id names the window to draw into by its handle.
#include "app/window_loader.h"

#include "platform/win32/win32_platform.h"

namespace vgademo {

std::unique_ptr<WindowPlatform> OpenWindow(const WindowOptions& options, std::string& error, int& status) {
  Win32Placement placement;
  if (options.existing) {
    if (!options.existing->id) {
      error = "Windows has no root window to draw into: name a window by its handle with --window-id";
      status = kUsageStatus;
      return nullptr;
    }
    placement.parent = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(*options.existing->id));
  }
  return Win32Platform::Open(options, placement, error, status);
}

}  // namespace vgademo
