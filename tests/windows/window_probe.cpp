// The Windows program in its real window, with what the wine tests need and
// the program must not offer its users (support/probe_platform.h): the keys
// written out, --fault-at-poll N, and --freeze-at-poll N PATH, which freezes
// the screen into PATH at poll N (Windows has no SIGUSR1 to ask it by).
//
//   vgademo_window_probe.exe [--fault-at-poll N] [--freeze-at-poll N PATH] [window options]
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/win32/win32_platform.h"
#include "sequencer/sequencer.h"
#include "services/numbers.h"
#include "support/probe_platform.h"

namespace vgademo {
namespace {

std::optional<std::uint64_t> PollNumber(const std::string& text) {
  std::uint64_t poll = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), poll);
  if (ec != std::errc() || end != text.data() + text.size() || poll == 0) return std::nullopt;
  return poll;
}

}  // namespace
}  // namespace vgademo

int main(int argc, char** argv) {
  using namespace vgademo;
  UseExtendedPrecision();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<std::uint64_t> faultAt, freezeAt;
  std::string freezeTo;
  if (args.size() >= 2 && args[0] == "--fault-at-poll") {
    if (!(faultAt = PollNumber(args[1]))) return 2;
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() >= 3 && args[0] == "--freeze-at-poll") {
    if (!(freezeAt = PollNumber(args[1]))) return 2;
    freezeTo = args[2];
    args.erase(args.begin(), args.begin() + 3);
  }
  std::string error;
  const auto line = ParseCommandLine(args, error);
  if (!line || line->headless) {
    std::fprintf(stderr, "vgademo_window_probe: %s\n", line ? "the probe needs the window" : error.c_str());
    return 2;
  }
  int status = 0;
  const auto window = Win32Platform::Open(line->windowOptions, {}, error, status);
  if (!window) {
    std::fprintf(stderr, "vgademo_window_probe: %s\n", error.c_str());
    return status;
  }
  testing::ProbePlatform probe(
      *window, faultAt, [&](std::uint64_t poll) { return poll == freezeAt; }, freezeTo);
  Services services(probe);
  probe.Attach(services);
  Program program(services);
  return RunProgram(program, probe).status;
}
