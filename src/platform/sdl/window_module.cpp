// The window module's entry (see platform/common/window_platform.h).
#include "platform/common/window_platform.h"

#include <type_traits>

#include "platform/sdl/sdl_platform.h"

// Opens the SDL platform under an unmangled exported name; the caller owns the raw pointer
// returned, null on failure.
extern "C" __attribute__((visibility("default"))) vgademo::WindowPlatform* vgademo_open_window(
    const vgademo::WindowOptions& options, std::string& error, int& status) {
  // C linkage drops parameter types from the symbol, so a mismatched signature must fail here.
  static_assert(std::is_same_v<decltype(&vgademo_open_window), vgademo::OpenWindowFunction>);
  return vgademo::SdlPlatform::Open(options, error, status).release();
}
