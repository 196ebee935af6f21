// Command lines from anywhere: NUL-separated arguments. Parsing either gives
// a command line or a message; it never crashes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  std::string error;
  const auto line = vgademo::ParseCommandLine(args, error);
  if (!line && error.empty()) std::abort();
  if (line && line->headless && !line->help && !line->version && !line->headlessOptions.maxPolls &&
      !line->playPath && !vgademo::PollTakingEscape(line->headlessOptions.keys)) {
    std::abort();  // an accepted headless run must be able to end (a replay holds its own end)
  }
  return 0;
}
