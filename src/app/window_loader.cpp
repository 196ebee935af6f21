#include "app/window_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace vgademo {

std::unique_ptr<WindowPlatform> OpenWindow(const WindowOptions& options, std::string& error, int& status) {
  std::error_code failed;
  const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
  if (failed) {
    error = "cannot find the program's own folder, where its window module lies: " + failed.message();
    status = kNoWindowStatus;
    return nullptr;
  }
  // Beside the program in the build tree; else VGADEMO_WINDOW_MODULE_DIR,
  // where the install puts it, from the folder it puts the program in.
  const std::filesystem::path beside = folder / VGADEMO_WINDOW_MODULE;
  const std::filesystem::path installed = (folder / VGADEMO_WINDOW_MODULE_DIR / VGADEMO_WINDOW_MODULE).lexically_normal();
  const std::filesystem::path& module = std::filesystem::exists(beside, failed) ? beside : installed;
  // Loaded for the rest of the process: the window's code runs until exit.
  void* const handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  const auto open = handle ? reinterpret_cast<OpenWindowFunction>(dlsym(handle, kOpenWindowEntry)) : nullptr;
  if (open == nullptr) {
    error = "cannot load the window module: " + std::string(dlerror());
    status = kNoWindowStatus;
    return nullptr;
  }
  return std::unique_ptr<WindowPlatform>(open(options, error, status));
}

}  // namespace vgademo
