#include "app/module_loader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace vgademo {

void* ModuleEntry(const char* module, const char* entry, std::string& error) {
  std::error_code failed;
  const std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
  if (failed) {
    error = "cannot find the program's own folder: " + failed.message();
    return nullptr;
  }
  // Beside the program in the build tree; else VGADEMO_MODULE_DIR, where the
  // install puts it, from the folder it puts the program in.
  const std::filesystem::path beside = folder / module;
  const std::filesystem::path installed = (folder / VGADEMO_MODULE_DIR / module).lexically_normal();
  const std::filesystem::path& path = std::filesystem::exists(beside, failed) ? beside : installed;
  // Its code runs until the process ends: never closed.
  void* const handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* const found = handle != nullptr ? dlsym(handle, entry) : nullptr;
  if (found == nullptr) error = dlerror();
  return found;
}

}  // namespace vgademo
