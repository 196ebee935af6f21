// The program in its real window, as vgademo runs it, with two things the
// window tests need and the program must not offer its users: every key a
// poll returns is written to standard output ("key 97", "key 0 59"), and
// --fault-at-poll N makes a drawing request outside its service's domain at
// poll N, so that the real fault screen shows. With --freeze-to PATH, a
// SIGUSR1 stops the drawing at the next poll: the screen's attributes and
// palette are written to PATH (640x480 bytes, then 16 times red, green,
// blue), and the program goes on polling, drawing nothing more, so that the
// window shows that screen until the run ends.
//
//   vgademo_window_probe [--fault-at-poll N] [--freeze-to PATH] [--window] [--speed X|max]
#include <charconv>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/sdl/sdl_platform.h"
#include "sequencer/sequencer.h"
#include "support/probe_platform.h"

namespace {

volatile std::sig_atomic_t gFreeze = 0;

}  // namespace

int main(int argc, char** argv) {
  using namespace vgademo;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<std::uint64_t> faultAt;
  if (args.size() >= 2 && args[0] == "--fault-at-poll") {
    std::uint64_t poll = 0;
    const auto [end, ec] = std::from_chars(args[1].data(), args[1].data() + args[1].size(), poll);
    if (ec != std::errc() || end != args[1].data() + args[1].size() || poll == 0) {
      std::fprintf(stderr, "vgademo_window_probe: --fault-at-poll needs a poll number\n");
      return 2;
    }
    faultAt = poll;
    args.erase(args.begin(), args.begin() + 2);
  }
  std::string freezeTo;
  if (args.size() >= 2 && args[0] == "--freeze-to") {
    freezeTo = args[1];
    args.erase(args.begin(), args.begin() + 2);
    std::signal(SIGUSR1, [](int) { gFreeze = 1; });
  }
  std::string error;
  const auto line = ParseCommandLine(args, error);
  if (!line || line->headless) {
    std::fprintf(stderr, "vgademo_window_probe: %s\n", line ? "the probe needs the window" : error.c_str());
    return 2;
  }
  int status = 0;
  const auto window = SdlPlatform::Open(line->windowOptions, error, status);
  if (!window) {
    std::fprintf(stderr, "vgademo_window_probe: %s\n", error.c_str());
    return status;
  }
  testing::ProbePlatform probe(*window, faultAt, [](std::uint64_t) { return gFreeze != 0; }, freezeTo);
  Services services(probe);
  probe.Attach(services);
  Program program(services);
  const RunOutcome outcome = RunProgram(program, probe);
  return outcome.status;
}
