/*
 * Finds the window module's entry point by name and calls it, taking ownership of the window it
 * returns.
 */
#include "app/window_loader.h"

#include "app/module_loader.h"

namespace vgademo {

std::unique_ptr<WindowPlatform> OpenWindow(const WindowOptions& options, std::string& error, int& status) {
  const auto open = reinterpret_cast<OpenWindowFunction>(ModuleEntry(VGADEMO_WINDOW_MODULE, kOpenWindowEntry, error));
  if (open == nullptr) {
    // Keeps the reason ModuleEntry left in error, behind a prefix.
    error = "cannot load the window module: " + error;
    status = kNoWindowStatus;
    return nullptr;
  }
  // From here error and status are the module's to set.
  return std::unique_ptr<WindowPlatform>(open(options, error, status));
}

}  // namespace vgademo
