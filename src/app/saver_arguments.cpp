#include "app/saver_arguments.h"

#include <cctype>
#include <string_view>

#include "app/decimal_text.h"

namespace vgademo {
namespace {

// A window handle as the desktop passes it: decimal, not 0. Handles are 32
// bits wide even in a 64-bit process, so a 32-bit program's can be passed on.
bool ParseHandle(std::string_view text, std::uint32_t& handle) {
  return ReadWhole(text, handle) && handle != 0;
}

}  // namespace

std::optional<SaverArguments> ParseSaverArguments(const std::vector<std::string>& args, std::string& error) {
  const auto fail = [&](const std::string& message) {
    error = message + " (run it as " + kSaverUsage + ")";
    return std::nullopt;
  };
  SaverArguments parsed;
  if (args.empty()) return parsed;

  const std::string_view first = args[0];
  if (first.size() < 2 || (first[0] != '/' && first[0] != '-')) return fail("unknown argument '" + args[0] + "'");
  switch (std::tolower(static_cast<unsigned char>(first[1]))) {
    case 's': parsed.mode = SaverMode::Screen; break;
    case 'p': parsed.mode = SaverMode::Preview; break;
    case 'c': parsed.mode = SaverMode::Settings; break;
    default: return fail("unknown argument '" + args[0] + "'");
  }
  // The handle attached after a colon, or the next argument.
  std::optional<std::string_view> handle;
  if (first.size() > 2) {
    if (first[2] != ':' || parsed.mode == SaverMode::Screen) return fail("unknown argument '" + args[0] + "'");
    handle = first.substr(3);
  }
  std::size_t used = 1;
  if (!handle && parsed.mode != SaverMode::Screen && args.size() > 1) handle = args[used++];
  if (args.size() > used) return fail("unexpected argument '" + args[used] + "'");

  if (handle && !ParseHandle(*handle, parsed.window)) {
    return fail("'" + std::string(*handle) + "' is not a window handle (a decimal number, not 0)");
  }
  if (parsed.mode == SaverMode::Preview && parsed.window == 0) return fail("/p needs the handle of the window to draw in");
  return parsed;
}

}  // namespace vgademo
